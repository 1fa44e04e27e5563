#pragma once

#include "base/Clock.h"
#include "support/RecordingReportPrinter.h"
#include "support/ScriptedFileDialogs.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TestDatabase.h"

#include <QDateTime>

// What every window test sets up around its window, in this order: a fixed
// clock, a prepared database connected as the data module, scripted message
// boxes and file dialogs, a recording printer, and a session whose operator
// is given. Create it in init() and destroy it in cleanup(); destroying it
// also puts the session state back to its defaults, so no test sees what
// another left behind.
class WindowFixture {
public:
    explicit WindowFixture(const QDateTime& now = QDateTime(QDate(2014, 5, 20), QTime(8, 5, 9)),
        const QString& operatorName = QStringLiteral("系统管理员"),
        const QString& operatorType = QStringLiteral("管理员"));
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    FixedClock clock;
    ScopedClock scopedClock{clock};
    TestDatabase db;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    RecordingReportPrinter printer;

    // Writes a template into the program's Print folder, by default the file
    // of the prepared style "计量单" and a template that prints the bill
    // number (memo "Code"). False when it cannot be written.
    bool writePrintTemplate(
        const QByteArray& data = BillNumberTemplate(), const QString& file = QStringLiteral("ss_sale1.fr3"));
    static QByteArray BillNumberTemplate();
};
