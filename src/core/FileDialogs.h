#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// The program's open and save dialogs go through one small interface, so
// that tests can pick the files.

struct FileRequest {
    QString caption;
    QString fileName; // suggested file, with or without a directory
    QStringList filters; // "Excel 工作簿 (*.xlsx)", …; the first is chosen at first
};

struct FileChoice {
    QString fileName; // absolute path as chosen
    QString selectedFilter; // one of the request's filters
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Where to save; nullopt when cancelled.
    virtual std::optional<FileChoice> saveFile(QWidget* parent, const FileRequest& request) = 0;
    // An existing file to open; nullopt when cancelled.
    virtual std::optional<FileChoice> openFile(QWidget* parent, const FileRequest& request) = 0;
};

// The dialogs in use (not owned): the ones a test installed, else the
// default. The default is unattended (every request cancelled) until the
// user interface installs its real dialogs (InstallWidgetSeams).
FileDialogs& fileDialogs();
void setFileDialogs(FileDialogs* dialogs); // nullptr: back to the default
void setDefaultFileDialogs(FileDialogs* dialogs);
