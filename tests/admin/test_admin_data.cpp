// kelvo-admin on the program's data: the commands act on the database that
// kelvo.ini names, as the program does, on the file and on a database
// server; on a server station the commands of the file alone refuse and
// leave the old file (which move-to-server leaves behind) as it was.
#include "admin/AdminCommands.h"
#include "admin/PreparedDatabase.h"
#include "core/InstallSettings.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/Query.h"
#include "db/ServerConnection.h"
#include "support/TestDatabase.h"

#include <QCryptographicHash>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QString out;
    QString err;
};

Run admin(const QStringList& args, QStringList answers = {})
{
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    AdminIo io{out, err,
        [&answers](const QString&) -> std::optional<QString> {
            if (answers.isEmpty())
                return std::nullopt;
            return answers.takeFirst();
        },
        false};
    run.code = RunAdminCommand(args, io);
    out.flush();
    err.flush();
    return run;
}

// The first column of sql on the database of connectionString.
QStringList rows(const QString& connectionString, const QString& sql)
{
    db::Connection c;
    c.setConnectionString(connectionString);
    c.open();
    db::Query q(&c);
    q.setSql(sql);
    q.open();
    QStringList values;
    for (; !q.eof(); q.next())
        values << q.field(0).asString();
    return values;
}

QByteArray hashOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// On a server station: the file that move-to-server left in the program
// directory, holding an operator the server does not have.
QString leaveOldFile(const TestDatabase& db)
{
    const QString file = DatabaseFilePath(db.dir());
    CreatePreparedDatabase(file, InstallSettings(db.dir()).databasePassword(), QDate(2014, 5, 20));
    db::Connection c;
    c.open(file, InstallSettings(db.dir()).databasePassword());
    c.execute("update aa_staff set loginpwd='$argon2id$old' where staffid=1");
    c.execute("insert into aa_staff(staffid,tablecode,name,type,loginflag,loginpwd)"
              "values(3,'YG0003','旧文件里的人','录入人',true,'$argon2id$old')");
    return file;
}

} // namespace

class TestAdminData : public QObject {
    Q_OBJECT
private slots:
    void operatorCommandsWorkOnTheDatabaseOfTheSettings()
    {
        TestDatabase db;
        db.exec("update aa_staff set loginpwd='$argon2id$first' where staffid=1");
        db.exec("insert into aa_staff(staffid,tablecode,name,type,loginflag,loginpwd)"
                "values(2,'YG0002','张三','录入人',false,'$argon2id$second')");
        const QString oldFile = TestDatabase::onServer() ? leaveOldFile(db) : QString();
        const QByteArray oldFileHash = hashOf(oldFile);
        const QString live = db.connectionString();

        const Run list = admin({"list-operators", db.dir()});
        QCOMPARE(list.code, 0);
        QCOMPARE(list.out.split('\n', Qt::SkipEmptyParts),
            (QStringList{QStringLiteral("编号\t姓名\t类型\t能否登陆\t密码"),
                QStringLiteral("YG0001\t系统管理员\t管理员\t能登陆\t已设置"),
                QStringLiteral("YG0002\t张三\t录入人\t不能登陆\t已设置")}));

        const Run reset = admin({"reset-password", db.dir(), QStringLiteral("张三")});
        QCOMPARE(reset.code, 0);
        QVERIFY2(reset.out.contains(TestDatabase::onServer()
                         ? db::ServerAddress::from(db::ConnectionString::parse(live)).describe()
                         : DatabaseFilePath(db.dir())),
            qPrintable(reset.out));
        QCOMPARE(rows(live, "select staffid from aa_staff where loginpwd is null"), QStringList{"2"});
        QCOMPARE(rows(live, "select opname||'|'||opcontent from xt_log"),
            QStringList{QStringLiteral("kelvo-admin|【清除密码】张三")});

        // an operator of the old file only is no operator of this station
        if (TestDatabase::onServer()) {
            const Run other = admin({"reset-password", db.dir(), QStringLiteral("旧文件里的人")});
            QCOMPARE(other.code, 1);
            QVERIFY(other.err.contains(QStringLiteral("没有这个员工")));
            QCOMPARE(hashOf(oldFile), oldFileHash);
        }
    }

    // The commands of the file alone say so on a server station and change
    // nothing, neither the server's database nor the old file.
    void fileCommandsRefuseOnAServerStation_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("reason");
        QTest::newRow("rekey") << QStringList{"rekey"} << "rekey 只用于数据库文件";
        QTest::newRow("generate") << QStringList{"generate", "10"} << "generate 只用于数据库文件";
        QTest::newRow("init") << QStringList{"init"} << "设置文件已经指定了数据库服务器";
    }
    void fileCommandsRefuseOnAServerStation()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, reason);
        if (!TestDatabase::onServer())
            QSKIP("on a station of the file these are its own commands (test_admin)");
        TestDatabase db;
        // rekey and generate would find the old file; init would make one
        const QString oldFile = arguments.first() == "init" ? DatabaseFilePath(db.dir()) : leaveOldFile(db);
        const QByteArray before = hashOf(oldFile);
        const QString settings = QString::fromUtf8([&] {
            QFile f(InstallSettings(db.dir()).filePath());
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }());

        arguments.insert(1, db.dir());
        const Run run = admin(arguments, {"new-password"});
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains(reason), qPrintable(run.err));
        QCOMPARE(hashOf(oldFile), before);
        QCOMPARE(rows(db.connectionString(), "select count(*) from ss_sale"), QStringList{"0"});
        QFile f(InstallSettings(db.dir()).filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), settings);
    }
};

QTEST_GUILESS_MAIN(TestAdminData)
#include "test_admin_data.moc"
