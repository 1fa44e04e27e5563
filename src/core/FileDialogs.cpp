#include "core/FileDialogs.h"

#include <QFileDialog>

namespace {

class WidgetFileDialogs : public FileDialogs {
public:
    std::optional<FileChoice> saveFile(QWidget* parent, const FileRequest& request) override
    {
        return run(parent, request, QFileDialog::AcceptSave);
    }

    std::optional<FileChoice> openFile(QWidget* parent, const FileRequest& request) override
    {
        return run(parent, request, QFileDialog::AcceptOpen);
    }

private:
    static std::optional<FileChoice> run(QWidget* parent, const FileRequest& request, QFileDialog::AcceptMode mode)
    {
        QFileDialog dialog(parent, request.caption);
        dialog.setAcceptMode(mode);
        dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setNameFilters(request.filters);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return FileChoice{dialog.selectedFiles().first(), dialog.selectedNameFilter()};
    }
};

WidgetFileDialogs widgetDialogs;
FileDialogs* current = &widgetDialogs;

} // namespace

FileDialogs& fileDialogs() { return *current; }

void setFileDialogs(FileDialogs* dialogs) { current = dialogs ? dialogs : &widgetDialogs; }
