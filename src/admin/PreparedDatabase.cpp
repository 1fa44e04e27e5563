#include "admin/PreparedDatabase.h"

#include "core/BillColumns.h"
#include "core/SqlRoutines.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "printing/BillCodeRule.h"

#include <QFile>

namespace {

// The store's own definition of the tables. Text columns compare without
// regard to letter case, as the program's statements expect; password
// columns compare exactly. Sizes are the longest values the program's
// entry fields take (the store itself does not cut text).
const char* const TableDefinitions = R"SQL(
create table ss_sale (
  saleid integer not null primary key,
  unitname varchar(100) collate nocase,
  carno varchar(50) collate nocase,
  applyno varchar(50) collate nocase,
  deliveryno varchar(100) collate nocase,
  billcode varchar(100) collate nocase,
  totalweight varchar(50) collate nocase,
  boxno1 varchar(50) collate nocase,
  boxno2 varchar(50) collate nocase,
  boxweight1 varchar(50) collate nocase,
  boxweight2 varchar(50) collate nocase,
  tareweight varchar(200) collate nocase,
  goodsname varchar(200) collate nocase,
  goodsqty varchar(100) collate nocase,
  netweight varchar(200) collate nocase,
  goodssource varchar(200) collate nocase,
  goodscompanyname varchar(200) collate nocase,
  cargoweight varchar(200) collate nocase,
  shipname varchar(200) collate nocase,
  flightname varchar(200) collate nocase,
  totalamt varchar(200) collate nocase,
  transportname varchar(200) collate nocase,
  adr varchar(200) collate nocase,
  billdate date,
  billtime time,
  opname varchar(100) collate nocase,
  printqty integer default 0
);
create index ss_sale_billdate on ss_sale(billdate);
create index ss_sale_billcode on ss_sale(billcode);

create table aa_staff (
  staffid integer not null primary key,
  tablecode varchar(50) collate nocase,
  name varchar(100) collate nocase,
  namecode varchar(100) collate nocase,
  type varchar(50) collate nocase,
  loginpwd varchar(255),
  loginflag bit default -1,
  idlemin integer,
  printpreview bit,
  defaultprint bit
);

create table aa_unit (
  unitid integer not null primary key,
  name varchar(100) collate nocase,
  namecode varchar(100) collate nocase
);
create index aa_unit_name on aa_unit(name);

create table xt_tablekey (
  tablename varchar(50) not null primary key collate nocase,
  maxkey integer not null default 0
);

create table xt_log (
  logid integer not null primary key,
  opname varchar(100) collate nocase,
  opdate datetime,
  opcontent varchar(200) collate nocase,
  billcode varchar(100) collate nocase,
  billid integer,
  logflag integer
);
create index xt_log_bill on xt_log(billid, logflag);
create index xt_log_opdate on xt_log(opdate);

create table xt_billconfig (
  billconfigid integer not null primary key,
  billtype varchar(50) collate nocase,
  billmark varchar(8) collate nocase,
  codetype varchar(6) collate nocase,
  separator varchar(1) collate nocase,
  startno varchar(8) collate nocase,
  example varchar(50) collate nocase,
  tablename varchar(50) collate nocase,
  dateseparator bit default 0,
  notype bit default 0
);

create table xt_accountset (
  accountsetid integer not null primary key,
  cfgkey varchar(50) collate nocase,
  cfgvalues varchar(255) collate nocase,
  name varchar(100) collate nocase,
  remark varchar(255) collate nocase,
  typeflag integer default 0
);

create table xt_userinfo (
  userinfoid integer primary key autoincrement,
  username varchar(200) collate nocase,
  linkman varchar(50) collate nocase,
  phone varchar(100) collate nocase,
  fax varchar(50) collate nocase,
  zip varchar(10) collate nocase,
  adr varchar(100) collate nocase,
  remark text collate nocase
);

create table xt_userloginpwd (
  name varchar(100) collate nocase,
  pwd varchar(255)
);

create table pr_printcfg (
  RecID integer primary key autoincrement,
  stylename varchar(50) collate nocase,
  defaultstyle bit default 0,
  DefaultName varchar(50) collate nocase,
  MydefineName varchar(50) collate nocase,
  PrintFile varchar(255) collate nocase,
  curno integer default 0
);

create table g_config (
  recid integer not null primary key,
  gridname varchar(50) collate nocase,
  colname varchar(50) collate nocase,
  colcaption varchar(50) collate nocase,
  colwidth integer,
  colno integer,
  alignment integer default 0,
  defaultcaption varchar(50) collate nocase,
  defaultwidth integer,
  defaultcolno integer
);
)SQL";

QString q(const QString& text) { return QLatin1Char('\'') + QuoteSql(text) + QLatin1Char('\''); }

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

void insertRule(db::Connection& c, int id, const QString& billtype, const BillCodeRule& rule, const QDate& today)
{
    c.execute(QStringLiteral("insert into xt_billconfig(billconfigid,billtype,billmark,codetype,separator,startno,"
                             "example,tablename,dateseparator,notype)values(")
        + QString::number(id) + QLatin1Char(',') + q(billtype) + QLatin1Char(',') + q(rule.billmark) + QLatin1Char(',')
        + q(rule.codetype) + QLatin1Char(',') + q(rule.separator) + QLatin1Char(',') + q(rule.startno)
        + QLatin1Char(',') + q(BillCodeExample(rule, today)) + QLatin1Char(',') + q(rule.tablename) + QLatin1Char(',')
        + yesNo(rule.dateseparator) + QLatin1Char(',') + yesNo(rule.notype) + QLatin1Char(')'));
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

    for (const BillColumn& col : BillListColumns()) {
        const QString caption = q(col.listCaption);
        const QString width = QString::number(col.listWidth);
        const QString no = QString::number(col.listNo);
        c.execute(QStringLiteral("insert into g_config(recid,gridname,colname,colcaption,colwidth,colno,alignment,"
                                 "defaultcaption,defaultwidth,defaultcolno)values(")
            + no + QStringLiteral(",'单据查询主表',") + q(col.column) + QLatin1Char(',') + caption + QLatin1Char(',')
            + width + QLatin1Char(',') + no + QLatin1Char(',')
            + (col.alignRight ? QStringLiteral("1") : QStringLiteral("0")) + QLatin1Char(',') + caption
            + QLatin1Char(',') + width + QLatin1Char(',') + no + QLatin1Char(')'));
    }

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
        c.executeNative(QString::fromUtf8(TableDefinitions));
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
