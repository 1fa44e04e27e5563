/*
 * Builds a white box of fixed size whose labels are placed by coordinates instead of a layout. The
 * maker's contact details come from the installation's settings, and a detail that is not set is
 * left out or hidden. The version text is filled in when the box is shown, and a click on the web
 * address is caught by an event filter and passed on as a shell request.
 */
#include "shell/AboutDialog.h"

#include "access/Banner.h"
#include "core/InstallSettings.h"
#include "core/Installation.h"
#include "core/ShellRequests.h"
#include "shell/ProgramVersion.h"

#include <QEvent>
#include <QLabel>

using namespace shell;

namespace {

QLabel* label(QWidget* parent, const QString& text, int x, int y, int width, const char* name = nullptr)
{
    auto* l = new QLabel(text, parent);
    // Only labels given a name can be found by it later.
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, width, 22);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Frm_About"));
    setWindowTitle(QStringLiteral("关于..."));
    setFixedSize(534, 355);
    // The white set in the palette below is painted as the background because of this.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    const InstallSettings settings(installation().programDir);
    webAddress_ = settings.makerWebAddress();

    bannerImage = new QLabel(this);
    bannerImage->setObjectName(QStringLiteral("Image1"));
    bannerImage->setGeometry(0, 0, 534, 190);
    bannerImage->setPixmap(logon::DrawBanner(QSize(534, 190), QStringLiteral("称重计量 · 磅单打印")));

    label(this, QStringLiteral("Kelvo计量单打印软件 开发组 出品"), 40, 204, 450, "Label1");
    label(this, QStringLiteral("版本："), 40, 232, 80, "Label6");
    versionLabel = label(this, QString(), 120, 232, 380, "Label7");
    // The contact lines that are set, one under the other.
    int y = 258;
    if (!settings.makerTelephone().trimmed().isEmpty()) {
        label(this, QStringLiteral("联系电话："), 40, y, 80, "Label2");
        label(this, settings.makerTelephone(), 120, y, 380, "Label3");
        // Moves on only after a line that exists, so a missing one leaves no gap. With both
        // telephone and email the web address stands at 258 + 26 + 26 = 310, with neither at 258.
        y += 26;
    }
    if (!settings.makerEmail().trimmed().isEmpty()) {
        label(this, QStringLiteral("Email："), 40, y, 80, "Label4");
        label(this, settings.makerEmail(), 120, y, 380, "Label5");
        y += 26;
    }
    label(this, QStringLiteral("官方网站："), 40, y, 80, "Label8")->setVisible(!webAddress_.isEmpty());
    webAddressLabel = label(this, webAddress_, 120, y, 380, "Label9");
    // The label is created even without an address and just hidden, so the pointer is valid either
    // way.
    webAddressLabel->setVisible(!webAddress_.isEmpty());
    webAddressLabel->setCursor(Qt::PointingHandCursor);
    webAddressLabel->setToolTip(QStringLiteral("访问官方网站"));
    webAddressLabel->setStyleSheet(QStringLiteral("color: #1f4e96; text-decoration: underline;"));
    // This plain label has no click signal, so its mouse events come through eventFilter().
    webAddressLabel->installEventFilter(this);
}

void AboutDialog::showEvent(QShowEvent* event)
{
    // The version is read again at each showing, not once in the constructor.
    QDialog::showEvent(event);
    versionLabel->setText(VersionLabelText(ProgramFileVersion(), installation().buildNumber));
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == webAddressLabel && event->type() == QEvent::MouseButtonRelease) {
        shellRequests().openWebPage(webAddress_);
        // The release is used up here; all other events take the dialog's normal way.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
