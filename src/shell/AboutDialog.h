#pragma once

#include <QDialog>

class QLabel;

// The about box: banner, maker, version, contact details and web address.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* bannerImage = nullptr;
    QLabel* versionLabel = nullptr; // version
    QLabel* webAddressLabel = nullptr; // web address

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString webAddress_;
};
