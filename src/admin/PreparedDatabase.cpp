#include "admin/PreparedDatabase.h"

#include "core/BillColumns.h"
#include "core/CodeMaximum.h"
#include "core/WeightNumbers.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/ServerFunctions.h"
#include "store/BillCodeRule.h"

#include <QFile>
#include <vector>

namespace {

// The tables of the program, the one source of both stores' definitions.
// Text columns compare without regard to letter case, as the program's
// statements expect (the file: collate nocase; the server: citext in a
// database whose collation is "C", so that only A-Z fold); password columns
// compare exactly. Sizes are the longest values the program's entry fields
// take (neither store cuts text). Dates and times are kept as their texts
// in both.
enum class Kind {
    Key, // integer key the program allocates
    Counter, // integer key the store allocates
    TextKey, // text key
    Integer,
    Text, // compared without letter case
    LongText, // the same, without a size
    Exact, // compared exactly (passwords)
    YesNo, // -1 and 0
    Date,
    Time,
    DateTime,
    Number, // a maintained number (core/WeightNumbers.h)
    Unit, // a maintained unit
};

struct Column {
    const char* name;
    Kind kind;
    int size = 0;
    const char* defaultValue = nullptr; // in both stores' terms
    bool notNull = false;
};

struct Index {
    const char* name;
    QString columns;
};

struct Table {
    const char* name;
    std::vector<Column> columns;
    std::vector<Index> indexes;
};

// The bill's texts followed by the numbers the database keeps of them.
std::vector<Column> BillColumnsWithNumbers(std::vector<Column> columns)
{
    static std::vector<QByteArray> names;
    if (names.empty())
        for (const MaintainedWeight& w : MaintainedWeights())
            for (const QString& name : {w.numberColumn(), w.unitColumn()})
                names.push_back(name.toLatin1());
    for (size_t i = 0; i < names.size(); ++i)
        columns.push_back({names[i].constData(), i % 2 == 0 ? Kind::Number : Kind::Unit, 10});
    columns.push_back({WeightProblemsColumn, Kind::Integer});
    return columns;
}

// clang-format off
const std::vector<Table>& Tables()
{
    static const std::vector<Table> tables{
        {"ss_sale", BillColumnsWithNumbers({
            {"saleid", Kind::Key}, {"unitname", Kind::Text, 100}, {"carno", Kind::Text, 50},
            {"applyno", Kind::Text, 50}, {"deliveryno", Kind::Text, 100}, {"billcode", Kind::Text, 100},
            {"totalweight", Kind::Text, 50}, {"boxno1", Kind::Text, 50}, {"boxno2", Kind::Text, 50},
            {"boxweight1", Kind::Text, 50}, {"boxweight2", Kind::Text, 50}, {"tareweight", Kind::Text, 200},
            {"goodsname", Kind::Text, 200}, {"goodsqty", Kind::Text, 100}, {"netweight", Kind::Text, 200},
            {"goodssource", Kind::Text, 200}, {"goodscompanyname", Kind::Text, 200},
            {"cargoweight", Kind::Text, 200}, {"shipname", Kind::Text, 200}, {"flightname", Kind::Text, 200},
            {"totalamt", Kind::Text, 200}, {"transportname", Kind::Text, 200}, {"adr", Kind::Text, 200},
            {"billdate", Kind::Date}, {"billtime", Kind::Time}, {"opname", Kind::Text, 100},
            {"printqty", Kind::Integer, 0, "0"}}),
         {{"ss_sale_billdate", QStringLiteral("billdate")}, {"ss_sale_billcode", QStringLiteral("billcode")},
          {WeightIndexName, WeightIndexColumns()}}},
        {"aa_staff", {
            {"staffid", Kind::Key}, {"tablecode", Kind::Text, 50}, {"name", Kind::Text, 100},
            {"namecode", Kind::Text, 100}, {"type", Kind::Text, 50}, {"loginpwd", Kind::Exact, 255},
            {"loginflag", Kind::YesNo, 0, "-1"}, {"idlemin", Kind::Integer}, {"printpreview", Kind::YesNo},
            {"defaultprint", Kind::YesNo}},
         {}},
        {"aa_unit", {
            {"unitid", Kind::Key}, {"name", Kind::Text, 100}, {"namecode", Kind::Text, 100}},
         {{"aa_unit_name", "name"}}},
        {"xt_tablekey", {
            {"tablename", Kind::TextKey, 50}, {"maxkey", Kind::Integer, 0, "0", true}},
         {}},
        {"xt_log", {
            {"logid", Kind::Key}, {"opname", Kind::Text, 100}, {"opdate", Kind::DateTime},
            {"opcontent", Kind::Text, 200}, {"billcode", Kind::Text, 100}, {"billid", Kind::Integer},
            {"logflag", Kind::Integer}},
         {{"xt_log_bill", "billid, logflag"}, {"xt_log_opdate", "opdate"}}},
        {"xt_billconfig", {
            {"billconfigid", Kind::Key}, {"billtype", Kind::Text, 50}, {"billmark", Kind::Text, 8},
            {"codetype", Kind::Text, 6}, {"separator", Kind::Text, 1}, {"startno", Kind::Text, 8},
            {"example", Kind::Text, 50}, {"tablename", Kind::Text, 50}, {"dateseparator", Kind::YesNo, 0, "0"},
            {"notype", Kind::YesNo, 0, "0"}},
         {}},
        {"xt_accountset", {
            {"accountsetid", Kind::Key}, {"cfgkey", Kind::Text, 50}, {"cfgvalues", Kind::Text, 255},
            {"name", Kind::Text, 100}, {"remark", Kind::Text, 255}, {"typeflag", Kind::Integer, 0, "0"}},
         {}},
        {"xt_userinfo", {
            {"userinfoid", Kind::Counter}, {"username", Kind::Text, 200}, {"linkman", Kind::Text, 50},
            {"phone", Kind::Text, 100}, {"fax", Kind::Text, 50}, {"zip", Kind::Text, 10},
            {"adr", Kind::Text, 100}, {"remark", Kind::LongText}},
         {}},
        {"xt_userloginpwd", {
            {"name", Kind::Text, 100}, {"pwd", Kind::Exact, 255}},
         {}},
        {"pr_printcfg", {
            {"RecID", Kind::Counter}, {"stylename", Kind::Text, 50}, {"defaultstyle", Kind::YesNo, 0, "0"},
            {"DefaultName", Kind::Text, 50}, {"MydefineName", Kind::Text, 50}, {"PrintFile", Kind::Text, 255},
            {"curno", Kind::Integer, 0, "0"}},
         {}},
        {"g_config", {
            {"recid", Kind::Key}, {"gridname", Kind::Text, 50}, {"colname", Kind::Text, 50},
            {"colcaption", Kind::Text, 50}, {"colwidth", Kind::Integer}, {"colno", Kind::Integer},
            {"alignment", Kind::Integer, 0, "0"}, {"defaultcaption", Kind::Text, 50},
            {"defaultwidth", Kind::Integer}, {"defaultcolno", Kind::Integer}},
         {}},
    };
    return tables;
}
// clang-format on

QString columnType(const Column& c, bool server)
{
    const QString size = QString::number(c.size);
    switch (c.kind) {
    case Kind::Key:
        return QStringLiteral("integer not null primary key");
    case Kind::Counter:
        return server ? QStringLiteral("integer generated by default as identity primary key")
                      : QStringLiteral("integer primary key autoincrement");
    case Kind::TextKey:
        return server ? QStringLiteral("citext not null primary key")
                      : QStringLiteral("varchar(%1) not null primary key collate nocase").arg(size);
    case Kind::Integer:
        return QStringLiteral("integer");
    case Kind::Text:
        return server ? QStringLiteral("citext") : QStringLiteral("varchar(%1) collate nocase").arg(size);
    case Kind::LongText:
        return server ? QStringLiteral("citext") : QStringLiteral("text collate nocase");
    case Kind::Exact:
        return server ? QStringLiteral("text") : QStringLiteral("varchar(%1)").arg(size);
    case Kind::YesNo:
        return server ? QStringLiteral("integer") : QStringLiteral("bit");
    case Kind::Date:
        return server ? QStringLiteral("text") : QStringLiteral("date");
    case Kind::Time:
        return server ? QStringLiteral("text") : QStringLiteral("time");
    case Kind::DateTime:
        return server ? QStringLiteral("text") : QStringLiteral("datetime");
    case Kind::Number:
        return server ? QStringLiteral("bigint") : QStringLiteral("integer");
    case Kind::Unit:
        return server ? QStringLiteral("text") : QStringLiteral("varchar(%1)").arg(size);
    }
    return QString();
}

// The definition of every table in the file's (SQLite) or the server's
// (PostgreSQL) terms.
QString TableDefinitions(bool server)
{
    QString sql;
    for (const Table& t : Tables()) {
        QStringList columns;
        for (const Column& c : t.columns) {
            QString column = QLatin1String(c.name) + QLatin1Char(' ') + columnType(c, server);
            if (c.notNull && c.kind != Kind::TextKey)
                column += QStringLiteral(" not null");
            if (c.defaultValue)
                column += QStringLiteral(" default ") + QLatin1String(c.defaultValue);
            columns << column;
        }
        sql += QStringLiteral("create table %1 (\n  %2\n);\n").arg(QLatin1String(t.name), columns.join(",\n  "));
        for (const Index& i : t.indexes)
            sql += QStringLiteral("create index %1 on %2(%3);\n")
                       .arg(QLatin1String(i.name), QLatin1String(t.name), i.columns);
    }
    return sql;
}

void insertRule(db::Connection& c, int id, const QString& billtype, const BillCodeRule& rule, const QDate& today)
{
    c.execute(QStringLiteral("insert into xt_billconfig(billconfigid,billtype,billmark,codetype,separator,startno,"
                             "example,tablename,dateseparator,notype)values(?,?,?,?,?,?,?,?,?,?)"),
        {id, billtype, rule.billmark, rule.codetype, rule.separator, rule.startno, BillCodeExample(rule, today),
            rule.tablename, rule.dateseparator, rule.notype});
}

void insertStartingRows(db::Connection& c, const QDate& today)
{
    c.execute(QStringLiteral("insert into xt_userloginpwd(name,pwd)values('','')"));

    BillCodeRule staff;
    staff.billmark = QStringLiteral("YG");
    staff.codetype = QStringLiteral("自定义");
    staff.startno = QStringLiteral("0001");
    staff.tablename = QStringLiteral("aa_staff");
    insertRule(c, 1, QStringLiteral("员工编号"), staff, today);

    BillCodeRule bill;
    bill.codetype = QStringLiteral("年月日");
    bill.startno = QStringLiteral("0001");
    bill.tablename = QStringLiteral("ss_sale");
    bill.notype = true;
    insertRule(c, 2, QStringLiteral("计量单"), bill, today);

    // The caption of the main window; the only setting the program reads.
    c.execute(QStringLiteral("insert into xt_accountset(accountsetid,cfgkey,cfgvalues,name,remark,typeflag)values("
                             "1,'softname','','软件名称','主窗口标题，为空时使用默认标题',0)"));
    // Row 2 is kept for databases of earlier versions, which hold a number
    // from 1 to 2000 there; nothing reads it, so it is not offered.
    c.execute(QStringLiteral("insert into xt_accountset(accountsetid,cfgkey,cfgvalues,name,remark,typeflag)values("
                             "2,'reserved2','4','保留','保留设置，本程序不使用',1)"));

    for (const BillColumn& col : BillListColumns())
        c.execute(QStringLiteral("insert into g_config(recid,gridname,colname,colcaption,colwidth,colno,alignment,"
                                 "defaultcaption,defaultwidth,defaultcolno)values(?,'单据查询主表',?,?,?,?,?,?,?,?)"),
            {col.listNo, col.column, col.listCaption, col.listWidth, col.listNo, col.alignRight ? 1 : 0,
                col.listCaption, col.listWidth, col.listNo});

    c.execute(QStringLiteral("insert into pr_printcfg(stylename,defaultstyle,DefaultName,MydefineName,PrintFile,curno)"
                             "values('计量单',true,'计量单','计量单','ss_sale1.fr3',1)"));
    c.execute(QStringLiteral("insert into pr_printcfg(stylename,defaultstyle,DefaultName,MydefineName,PrintFile,curno)"
                             "values('计量单241连续纸',false,'计量单','计量单','ss_sale2.fr3',2)"));

    // The first administrator; the password is set at the first login.
    c.execute(QStringLiteral("insert into aa_staff(staffid,tablecode,name,namecode,type,loginflag,idlemin,"
                             "printpreview,defaultprint)values(1,'YG0001','系统管理员','XTGLY','管理员',true,0,true,"
                             "false)"));
    c.execute(QStringLiteral("insert into xt_tablekey(tablename,maxkey)values('aa_staff',1)"));

    // A placeholder that makes the first administrator login ask for the
    // real company details.
    c.execute(QStringLiteral("insert into xt_userinfo(username,linkman,phone,fax,zip,adr,remark)values("
                             "'Kelvo计量单打印软件用户','','','','','','')"));
}

} // namespace

std::vector<ProgramTable> ProgramTables()
{
    std::vector<ProgramTable> result;
    for (const Table& t : Tables()) {
        ProgramTable table;
        table.name = QLatin1String(t.name);
        for (const Column& c : t.columns) {
            const QString name = QLatin1String(c.name);
            table.columns << name;
            if (c.kind == Kind::Key || c.kind == Kind::Counter || c.kind == Kind::Integer || c.kind == Kind::YesNo
                || c.kind == Kind::Number)
                table.integerColumns << name;
            if (c.kind == Kind::Counter)
                table.counterColumn = name;
        }
        result.push_back(std::move(table));
    }
    return result;
}

void CreatePreparedDatabase(const QString& fileName, const QString& password, const QDate& today)
{
    if (QFile::exists(fileName))
        throw db::DbError(QStringLiteral("数据库文件已经存在，不会覆盖：%1").arg(fileName));
    // Built beside the target and moved into place only when complete.
    const QString partial = fileName + QStringLiteral(".partial");
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(partial + QLatin1String(suffix));
    try {
        db::Connection c;
        c.create(partial, password);
        c.executeNative(TableDefinitions(false));
        CreateCodeMaximum(c);
        CreateWeightNumbers(c);
        db::Transaction t(c);
        insertStartingRows(c, today);
        t.commit();
        c.close();
    } catch (...) {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(partial + QLatin1String(suffix));
        throw;
    }
    if (!QFile::rename(partial, fileName)) {
        QFile::remove(partial);
        throw db::DbError(QStringLiteral("无法创建数据库文件：%1").arg(fileName));
    }
}

void CreatePreparedServerDatabase(const QString& connectionString, const QDate& today)
{
    db::Connection c;
    c.setConnectionString(connectionString);
    c.openServerToPrepare();
    // Everything in one transaction: the server's definitions are
    // transactional, so a failure leaves the database as empty as it was.
    db::Transaction t(c);
    c.executeNative(db::ServerFunctionDefinitions());
    c.executeNative(TableDefinitions(true));
    CreateCodeMaximum(c);
    CreateWeightNumbers(c);
    insertStartingRows(c, today);
    t.commit();
}
