#pragma once

#include "core/FileDialogs.h"

#include <QList>

// File dialogs for tests: the choices come from a script, every request is
// recorded. Installed for the lifetime of the object.
class ScriptedFileDialogs : public FileDialogs {
public:
    ScriptedFileDialogs() { setFileDialogs(this); }
    ~ScriptedFileDialogs() override { setFileDialogs(nullptr); }

    void setNextChoice(std::optional<FileChoice> choice) { choices.append(choice); }

    std::optional<FileChoice> saveFile(QWidget*, const FileRequest& request) override { return next(request); }
    std::optional<FileChoice> openFile(QWidget*, const FileRequest& request) override { return next(request); }

    QList<std::optional<FileChoice>> choices;
    QList<FileRequest> requests;

private:
    std::optional<FileChoice> next(const FileRequest& request)
    {
        requests.append(request);
        return choices.isEmpty() ? std::nullopt : choices.takeFirst();
    }
};
