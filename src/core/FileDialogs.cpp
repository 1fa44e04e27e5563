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
        // Chinese labels whatever translations are installed.
        dialog.setLabelText(QFileDialog::Accept, mode == QFileDialog::AcceptSave ? QStringLiteral("保存(&S)")
                                                                                 : QStringLiteral("打开(&O)"));
        dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
        dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围："));
        dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名："));
        dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型："));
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
