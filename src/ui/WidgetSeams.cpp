#include "ui/WidgetSeams.h"

#include "core/FileDialogs.h"
#include "core/MessageBoxes.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

using namespace ui;

QWidget* ui::messageParent() { return QApplication::activeWindow(); }

namespace {

class WidgetMessageBoxes : public MessageBoxes {
public:
    MessageButton show(QWidget* parent, const MessageRequest& request) override
    {
        QMessageBox box(parent ? parent : messageParent());
        box.setWindowTitle(request.caption);
        box.setText(request.text);
        switch (request.icon) {
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MessageIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        }
        // Chinese captions on the buttons whatever translations are installed.
        QHash<QAbstractButton*, MessageButton> answers;
        for (MessageButton b : request.buttons) {
            QPushButton* button = nullptr;
            switch (b) {
            case MessageButton::Yes:
                button = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
                break;
            case MessageButton::No:
                button = box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
                break;
            case MessageButton::Ok:
                button = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
                break;
            case MessageButton::Cancel:
                button = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
                box.setEscapeButton(button);
                break;
            case MessageButton::None:
                break;
            }
            if (button)
                answers.insert(button, b);
        }
        box.exec();
        // Esc or the close box without a cancel button: the last choice (No, or OK)
        return answers.value(
            box.clickedButton(), request.buttons.isEmpty() ? MessageButton::None : request.buttons.last());
    }

    std::optional<QString> input(
        QWidget* parent, const QString& caption, const QString& prompt, const QString& defaultText) override
    {
        QInputDialog dialog(parent ? parent : messageParent());
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(defaultText);
        dialog.setOkButtonText(QStringLiteral("确定"));
        dialog.setCancelButtonText(QStringLiteral("取消"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }

    std::optional<QString> inputSecret(QWidget* parent, const QString& caption, const QString& prompt) override
    {
        QInputDialog dialog(parent ? parent : messageParent());
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextEchoMode(QLineEdit::Password);
        dialog.setOkButtonText(QStringLiteral("确定"));
        dialog.setCancelButtonText(QStringLiteral("取消"));
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.textValue();
    }
};

} // namespace

namespace {

// The file list's type and date columns as Qt's own file model writes them
// follow the system's locale and untranslated names ("Folder", "16 Dec"):
// here they are written in Chinese, whatever the system's locale.
class ChineseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files || role != Qt::DisplayRole || (index.column() != TypeColumn && index.column() != DateColumn))
            return QIdentityProxyModel::data(index, role);
        const QFileInfo info = files->fileInfo(mapToSource(index));
        if (index.column() == DateColumn)
            return QLocale().toString(info.lastModified(), QStringLiteral("yyyy-MM-dd HH:mm"));
        if (info.isDir())
            return QStringLiteral("文件夹");
        return info.suffix().isEmpty() ? QStringLiteral("文件") : info.suffix() + QStringLiteral(" 文件");
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const char* const captions[] = {"名称", "大小", "类型", "修改日期"};
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
            return QString::fromUtf8(captions[section]);
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    static constexpr int TypeColumn = 2;
    static constexpr int DateColumn = 3;
};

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
        dialog.setProxyModel(new ChineseFileColumns(&dialog));
        // Chinese labels whatever translations are installed.
        dialog.setLabelText(QFileDialog::Accept,
            mode == QFileDialog::AcceptSave ? QStringLiteral("保存(&S)") : QStringLiteral("打开(&O)"));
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

} // namespace

void ui::InstallWidgetSeams()
{
    static WidgetMessageBoxes boxes;
    static WidgetFileDialogs dialogs;
    setDefaultMessageBoxes(&boxes);
    setDefaultFileDialogs(&dialogs);
}
