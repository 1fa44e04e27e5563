#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The one table of a bill's columns. Everything that lists them (the bill
// form and its Enter chain, the save and change statements, the print data
// set, the bill list's starting columns, the designer's field list) is
// derived from it, so a column is added or renamed in one place.
struct BillColumn {
    QString column; // column of ss_sale
    QString fieldName; // field of the print data set "frxDBDataset1" ("车号")
    QString listCaption; // starting caption in the bill list
    int listWidth = 0; // starting width in the bill list, in pixels
    int listNo = 0; // starting position in the bill list, from 1
    bool alignRight = false; // right-aligned in the list, sorted as a number
    // In the bill form: the text box's object name and label, its input
    // limit, the row it stands on (0..5) and whether it takes a wide share
    // of that row. Columns without a box are typed elsewhere (station,
    // date, time, operator) or not at all (print count).
    QString boxName;
    QString formCaption;
    int inputLimit = 0;
    int formRow = -1;
    bool wideBox = false;
    // SQL giving the printed text when it is not the column itself.
    QString printExpression;
    // A record of the weighing (its times, where the weights came from):
    // no box shows it; a new bill stores it when the save is given one.
    bool weighingRecord = false;

    bool hasTextBox() const { return !boxName.isEmpty(); }
};

// All columns in the order of the print data set. The columns with a
// text box come in the form's reading order, which is also its Enter chain.
const QList<BillColumn>& BillColumns();

// The columns typed in a text box of the form (billcode among them), in the
// form's order.
const QList<BillColumn>& BillTextBoxColumns();
// Their column names, in the same order.
const QStringList& BillTextColumns();

// The weighing record's columns (weighingRecord), in the table's order.
const QStringList& BillWeighingRecordColumns();

// The column of that name; nullptr when there is none.
const BillColumn* FindBillColumn(const QString& column);

// "unitname as 计量站,carno as 车号,...": the select list of the print data set.
QString BillPrintSelectList();

// The columns in the bill list's starting order.
QList<BillColumn> BillListColumns();

// The name of the bill list's grid in g_config ("单据查询主表"), whose rows
// start as BillListColumns() and come back to them with "恢复默认".
QString BillListGridName();
