#pragma once

#include "printing/ReportPrinter.h"
#include "report/ReportLayout.h"

#include <QDialog>
#include <QPrinter>

class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QStatusBar;

// The preview of a prepared report: modal, opens at 100 %. Print with the
// printer dialog (starting with the job's printer and copies; the pages go
// with the job's offsets), page setup, keeping the page setup for the job's
// style on this computer ("保存页面设置"), zoom, page navigation, find, export
// to PDF and to JPEG (one image per page), close. It opens on the paper kept
// for the style, else on the template's. The status line at the bottom
// (StatusBar1) lists the report's warnings, when it has any.
class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(const report::PreparedReport& prepared, const PrintJob& job, QWidget* parent = nullptr);

    // The text of the status line; empty when it is not shown.
    QString statusText() const;
    int pageCount() const;
    int currentPage() const;
    double zoomFactor() const;
    void setCurrentPage(int page);
    // Finds the text on a page after the current one (wrapping round) and
    // shows that page with the text marked; false when it is nowhere.
    bool findText(const QString& text);
    // The paper the preview shows and prints on.
    QPageLayout pageLayout() const { return printer_.pageLayout(); }
    // "保存页面设置": the paper shown now becomes the style's paper on this
    // computer (said in a box; a file that cannot be written is said too).
    void keepPageSetup();

private:
    void paintPages(QPrinter* printer);
    void updatePageLabel();
    void printWithDialog();
    void pageSetup();
    void findClick();
    void exportPdfClick();
    void exportJpegClick();

    report::PreparedReport prepared_;
    PrintJob job_;
    QString title_;
    QPrinter printer_{QPrinter::HighResolution};
    bool paperChosen_ = false; // page setup overrides the template's paper
    QString highlight_;
    QPrintPreviewWidget* preview_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
};
