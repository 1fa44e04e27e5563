#pragma once

#include <QDialog>

class QLabel;

// The about box: banner, maker, version, contact details and web address.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Label7 = nullptr; // version
    QLabel* Label9 = nullptr; // web address

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString webAddress_;
};
