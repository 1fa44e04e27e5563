#include "store/GridConfigStore.h"

#include "core/BillColumns.h"
#include "core/SqlRoutines.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Query.h"

namespace {

// Grids with rules of their own rows.
const QString EntryDetailGrid = QStringLiteral("单据录入明细");
const QString Order = QStringLiteral("序");
const QString Code = QStringLiteral("编号");

} // namespace

QList<GridColumnRow> LoadGridColumns(db::Connection& connection, const QString& gridName)
{
    QList<GridColumnRow> rows;
    db::Query q(&connection);
    q.close();
    q.setSql(QStringLiteral("select defaultcaption,colcaption,colwidth,colno from g_config where gridname=? "
                            "order by colno asc,recid asc"),
        {gridName});
    q.open();
    for (; !q.eof(); q.next())
        rows << GridColumnRow{q.fieldByName(QStringLiteral("defaultcaption")).asString(),
            q.fieldByName(QStringLiteral("colcaption")).asString(),
            q.fieldByName(QStringLiteral("colwidth")).asString(), q.fieldByName(QStringLiteral("colno")).asString()};
    q.close();
    return rows;
}

QString CheckGridColumns(const QString& gridName, const QList<GridColumnRow>& rows)
{
    const bool entryGrid = gridName == EntryDetailGrid;
    for (const GridColumnRow& row : rows) {
        const QString& n = row.defaultCaption;
        const QString head = QStringLiteral("保存失败！列名(") + n + QLatin1Char(')');
        if (row.caption.isEmpty())
            return head + QStringLiteral("不能为空！");
        bool whole = false;
        const int width = row.width.toInt(&whole);
        if (!whole || (width < 1 && n == Code && entryGrid))
            return head + QStringLiteral("的列宽必须为大于0的整数！");
        const int position = row.position.toInt(&whole);
        if (!whole || (position < 1 && n != Order && entryGrid))
            return head + QStringLiteral("的顺序必须为大于0的整数！");
        if (n == Order && position != 0)
            return head + QStringLiteral("的顺序必须为“0”！");
        if (n == Code && position != 1 && entryGrid)
            return head + QStringLiteral("的顺序必须为“1”！");
    }
    return {};
}

QString SaveGridColumns(db::Connection& connection, const QString& gridName, const QList<GridColumnRow>& rows)
{
    try {
        db::Transaction transaction(connection);
        for (const GridColumnRow& row : rows)
            ExecuteWrite(connection,
                QStringLiteral("update g_config set colcaption=?,colwidth=?,colno=? "
                               "where defaultcaption=? and gridname=?"),
                {row.caption, row.width.toInt(), row.position.toInt(), row.defaultCaption, gridName});
        transaction.commit();
        return {};
    } catch (const db::DbError& e) {
        return e.message();
    }
}

void RestoreGridDefaults(db::Connection& connection, const QString& gridName)
{
    db::Transaction transaction(connection);
    ExecuteWrite(connection,
        QStringLiteral("update g_config set colwidth=defaultwidth,colcaption=defaultcaption,colno=defaultcolno "
                       "where gridname=?"),
        {gridName});
    if (gridName == BillListGridName())
        for (const BillColumn& c : BillListColumns())
            ExecuteWrite(connection,
                QStringLiteral("update g_config set colcaption=?,colwidth=?,colno=? where gridname=? and colname=?"),
                {c.listCaption, c.listWidth, c.listNo, gridName, c.column});
    transaction.commit();
}
