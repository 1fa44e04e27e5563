#include "core/FileDialogs.h"

#include <QtGlobal>

namespace {

// Without a user interface nobody can choose a file: the request is logged
// and taken as cancelled.
class UnattendedFileDialogs : public FileDialogs {
public:
    std::optional<FileChoice> saveFile(QWidget*, const FileRequest& request) override
    {
        qWarning("%s", qUtf8Printable(request.caption));
        return std::nullopt;
    }
    std::optional<FileChoice> openFile(QWidget*, const FileRequest& request) override
    {
        qWarning("%s", qUtf8Printable(request.caption));
        return std::nullopt;
    }
};

UnattendedFileDialogs unattendedDialogs;
FileDialogs* defaultDialogs = &unattendedDialogs;
FileDialogs* current = nullptr;

} // namespace

FileDialogs& fileDialogs() { return current ? *current : *defaultDialogs; }

void setFileDialogs(FileDialogs* dialogs) { current = dialogs; }

void setDefaultFileDialogs(FileDialogs* dialogs) { defaultDialogs = dialogs ? dialogs : &unattendedDialogs; }
