#include "core/ServerMaintenance.h"

#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/ServerConnection.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The server's limit on a database name, in bytes; longer names are cut
// short by the server without a word.
constexpr int MaxNameBytes = 63;

const QString ReplacedInfix = QStringLiteral("_replaced_");
const QString FreshSuffix = QStringLiteral("_restoring");

QString quotedIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// A value of a libpq connection string: in single quotes, with quotes and
// backslashes escaped, so that a name cannot add keys of its own.
QString conninfoValue(const QString& value)
{
    QString inner = value;
    inner.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    inner.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString connectionStringOf(const db::ServerAddress& address)
{
    db::ConnectionString cs;
    cs.set(QStringLiteral("Server"), address.host);
    if (!address.port.isEmpty())
        cs.set(QStringLiteral("Port"), address.port);
    cs.set(QStringLiteral("Database"), address.database);
    if (!address.user.isEmpty())
        cs.set(QStringLiteral("User"), address.user);
    if (!address.password.isEmpty())
        cs.set(QStringLiteral("Password"), address.password);
    return cs.toString();
}

db::ServerAddress withDatabase(db::ServerAddress address, const QString& database)
{
    address.database = database;
    return address;
}

// A password file of libpq (PGPASSFILE) for one child process, with no
// name in any folder: an anonymous file in memory that the child inherits
// and libpq opens as /proc/self/fd/<n>. It is gone with the last process
// that holds it, also when both are killed.
class PasswordFile {
public:
    explicit PasswordFile(const QString& password)
    {
        if (password.isEmpty())
            return;
        // close-on-exec here; only the tool's child is given it (inherit)
        fd_ = ::memfd_create("kelvo-pgpass", MFD_CLOEXEC);
        if (fd_ < 0)
            throw db::DbError(QStringLiteral("无法创建临时文件：%1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        QString escaped = password;
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        escaped.replace(QLatin1Char(':'), QStringLiteral("\\:"));
        const QByteArray line = QByteArrayLiteral("*:*:*:*:") + escaped.toUtf8() + '\n';
        // libpq ignores a password file that others may read (a memory
        // file starts with every access)
        if (::fchmod(fd_, 0600) != 0 || ::write(fd_, line.constData(), size_t(line.size())) != line.size()) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd_);
            throw db::DbError(QStringLiteral("无法写入临时文件：%1").arg(reason));
        }
    }
    ~PasswordFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;

    // The name the child opens it by; empty without a password.
    QString path() const { return fd_ < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(fd_); }

    // Lets a child process keep the file across its exec. Runs in the
    // child between fork and exec: only async-signal-safe calls.
    void inherit() const
    {
        if (fd_ >= 0)
            ::fcntl(fd_, F_SETFD, 0);
    }

private:
    int fd_ = -1;
};

// The login arguments of pg_dump and pg_restore. The database goes as a
// quoted connection string: a bare name with "=" in it would be read as one.
QStringList loginArguments(const db::ServerAddress& address)
{
    QStringList args{QStringLiteral("--host=") + address.host,
        QStringLiteral("--port=") + (address.port.isEmpty() ? QStringLiteral("5432") : address.port)};
    if (!address.user.isEmpty())
        args << QStringLiteral("--username=") + address.user;
    args << QStringLiteral("--no-password") // never a prompt on a terminal nobody watches
         << QStringLiteral("--dbname=dbname=") + conninfoValue(address.database);
    return args;
}

// pg_dump's or pg_restore's reason: its first error line, in a sentence
// that says what kind of failure it is.
QString toolFailure(const QString& tool, const QString& output, const db::ServerAddress& address)
{
    QString line;
    const QStringList lines = output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& l : lines)
        if (l.contains(QLatin1String("error:")) || l.contains(QLatin1String("FATAL"))) {
            line = l.trimmed();
            break;
        }
    if (line.isEmpty() && !lines.isEmpty())
        line = lines.first().trimmed();
    if (line.isEmpty())
        line = QStringLiteral("没有说明原因");
    if (!address.password.isEmpty())
        line.replace(address.password, QStringLiteral("******"));
    const QString where = address.describe();
    if (line.contains(QLatin1String("version mismatch")))
        return QStringLiteral("%1 的版本与数据库服务器 %2 的版本不符，请安装与服务器相同或更新版本的 "
                              "postgresql-client：%3")
            .arg(tool, where, line);
    if (line.contains(QLatin1String("connection to server")))
        return QStringLiteral("数据库服务器 %1 拒绝了 %2 的连接或登录：%3").arg(where, tool, line);
    if (line.contains(QLatin1String("permission denied")))
        return QStringLiteral("数据库服务器 %1 拒绝了 %2：用户没有权限。%3").arg(where, tool, line);
    return QStringLiteral("%1 没有完成（数据库服务器 %2）：%3").arg(tool, where, line);
}

// Runs one of the server's tools with the login of address; throws
// DbError with the reason unless it exits with 0.
void runTool(const QString& tool, const QStringList& arguments, const db::ServerAddress& address)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        throw db::DbError(QStringLiteral("找不到 %1：请在本机安装数据库服务器的客户端工具（Debian 软件包 "
                                         "postgresql-client：sudo apt-get install postgresql-client）。")
                              .arg(tool));
    const PasswordFile passwords(address.password);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    if (!passwords.path().isEmpty())
        env.insert(QStringLiteral("PGPASSFILE"), passwords.path());
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    // its reasons in the words toolFailure looks for
    env.remove(QStringLiteral("LC_ALL"));
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(env);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([&passwords] { passwords.inherit(); });
    process.start();
    if (!process.waitForStarted())
        throw db::DbError(QStringLiteral("无法启动 %1：%2").arg(tool, process.errorString()));
    process.waitForFinished(-1);
    const QString output = QString::fromLocal8Bit(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit)
        throw db::DbError(QStringLiteral("%1 意外中止了。").arg(tool));
    if (process.exitCode() != 0)
        throw db::DbError(toolFailure(tool, output, address));
}

// A connection to the server's maintenance database, where databases are
// created, renamed and dropped.
class Maintenance {
public:
    explicit Maintenance(const db::ServerAddress& address)
    {
        server_.open(withDatabase(address, QStringLiteral("postgres")), false);
    }
    // Server SQL; <values> are those of its $1…$n.
    QString scalar(const QString& sql, const QVariantList& values = {})
    {
        auto cursor = server_.start(sql, inTransaction_, values);
        return cursor->next() ? QString::fromUtf8(cursor->value(0)) : QString();
    }
    QStringList column(const QString& sql, const QVariantList& values)
    {
        QStringList texts;
        auto cursor = server_.start(sql, inTransaction_, values);
        while (cursor->next())
            texts << QString::fromUtf8(cursor->value(0));
        return texts;
    }
    void execute(const QString& sql) { server_.execute(sql, inTransaction_); }
    void begin()
    {
        execute(QStringLiteral("BEGIN"));
        inTransaction_ = true;
    }
    void commit()
    {
        execute(QStringLiteral("COMMIT"));
        inTransaction_ = false;
    }
    void rollback() noexcept
    {
        if (!inTransaction_)
            return;
        inTransaction_ = false;
        try {
            server_.execute(QStringLiteral("ROLLBACK"), true);
        } catch (const db::DbError&) { }
    }
    // Never throws: a database left behind is dropped by the next restore.
    void drop(const QString& database) noexcept
    {
        try {
            server_.execute(QStringLiteral("drop database if exists ") + quotedIdentifier(database), false);
        } catch (const db::DbError&) { }
    }
    // Sessions of other processes on the database. Connections this
    // station has just closed take a moment to end on the server: they
    // are given that moment.
    int sessionsOn(const QString& database)
    {
        const QString sql = QStringLiteral("select count(*) from pg_stat_activity where datname=$1 "
                                           "and backend_type='client backend' and pid<>pg_backend_pid()");
        int sessions = 0;
        for (int attempt = 0; attempt < 30; ++attempt) {
            sessions = scalar(sql, {database}).toInt();
            if (sessions == 0)
                break;
            QThread::msleep(100);
        }
        return sessions;
    }

private:
    db::ServerConnection server_;
    bool inTransaction_ = false;
};

// The role must be allowed to create databases and own the live one (only
// its owner may rename it).
void requireRestoreRights(Maintenance& admin, const QString& live)
{
    const QString row
        = admin.scalar(QStringLiteral("select current_user||'|'||(r.rolcreatedb or r.rolsuper)::text||'|'"
                                      "||(r.rolsuper or d.datdba=r.oid)::text from pg_roles r, pg_database d "
                                      "where r.rolname=current_user and d.datname=$1"),
              {live});
    if (row.isEmpty())
        throw db::DbError(QStringLiteral("数据库服务器上没有数据库 %1。").arg(live));
    const QStringList parts = row.split(QLatin1Char('|'));
    const QString user = parts.value(0);
    if (parts.value(1) != QLatin1String("true"))
        throw db::DbError(QStringLiteral("数据库服务器上的用户 %1 没有创建数据库的权限（CREATEDB），不能恢复数据库。"
                                         "请服务器的管理员执行：ALTER ROLE %2 CREATEDB;")
                              .arg(user, quotedIdentifier(user)));
    if (parts.value(2) != QLatin1String("true"))
        throw db::DbError(QStringLiteral("数据库服务器上的用户 %1 不是数据库 %2 的所有者，不能恢复数据库。"
                                         "请服务器的管理员执行：ALTER DATABASE %3 OWNER TO %4;")
                              .arg(user, live, quotedIdentifier(live), quotedIdentifier(user)));
}

} // namespace

bool IsServerDump(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(5) == "PGDMP";
}

void DumpServerDatabase(const db::ServerAddress& address, const QString& target)
{
    const QFileInfo info(target);
    if (!QFileInfo(info.absolutePath()).isDir())
        throw db::DbError(QStringLiteral("备份目录不存在：%1").arg(info.absolutePath()));
    // Written beside the target under a name of this process and renamed
    // over it only when pg_dump succeeded: an earlier file stays whole.
    const QString partial = target + QStringLiteral(".partial-") + QString::number(QCoreApplication::applicationPid());
    const QByteArray partialPath = QFile::encodeName(partial);
    QFile::remove(partial);
    // The dump holds the whole database: owner-only from the start
    // (pg_dump truncates the file and keeps its mode).
    const int fd = ::open(partialPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        throw db::DbError(
            QStringLiteral("无法写入备份文件 %1：%2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    ::close(fd);
    try {
        QStringList args{QStringLiteral("--format=custom"), QStringLiteral("--file=") + partial};
        runTool(QStringLiteral("pg_dump"), args + loginArguments(address), address);
    } catch (const db::DbError&) {
        QFile::remove(partial);
        throw;
    }
    if (::rename(partialPath.constData(), QFile::encodeName(target).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(partial);
        throw db::DbError(QStringLiteral("无法写入备份文件 %1：%2").arg(target, reason));
    }
}

QStringList ReplacedServerDatabases(const db::ServerAddress& address)
{
    Maintenance admin(address);
    return admin.column(QStringLiteral("select datname from pg_database where starts_with(datname,$1) order by datname"),
        {address.database + ReplacedInfix});
}

void DropReplacedServerDatabases(const db::ServerAddress& address)
{
    Maintenance admin(address);
    const QStringList kept
        = admin.column(QStringLiteral("select datname from pg_database where starts_with(datname,$1) order by datname"),
            {address.database + ReplacedInfix});
    for (const QString& name : kept)
        admin.drop(name);
}

RestoreResult RestoreServerDatabase(const db::ServerAddress& address, const QString& source, const RestoreSteps& steps)
{
    RestoreResult result;
    if (!QFileInfo(source).isFile()) {
        result.outcome = RestoreResult::NoFile;
        return result;
    }
    if (!IsServerDump(source)) {
        result.reason = QStringLiteral("该文件不是数据库服务器的备份：数据库服务器上只能恢复在数据库服务器上做的备份"
                                       "（pg_dump 自定义格式），数据库文件的备份不能恢复到服务器上。");
        return result;
    }
    const QString live = address.database;
    const QString fresh = live + FreshSuffix;
    const QString kept
        = live + ReplacedInfix + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    if (kept.toUtf8().size() > MaxNameBytes) {
        result.reason = QStringLiteral("数据库名称 %1 太长，不能在旁边保留被替换的数据库。").arg(live);
        return result;
    }

    std::unique_ptr<Maintenance> admin;
    try {
        admin = std::make_unique<Maintenance>(address);
        requireRestoreRights(*admin, live);
        admin->drop(fresh); // left by a restore that was cut off
        admin->execute(QStringLiteral("create database %1 template template0 encoding 'UTF8' locale 'C'")
                           .arg(quotedIdentifier(fresh)));
    } catch (const db::DbError& e) {
        result.reason = e.message();
        return result;
    }

    // Into the fresh database and checked there: the live one is not
    // touched until the backup has proved whole.
    try {
        runTool(QStringLiteral("pg_restore"),
            QStringList{
                QStringLiteral("--no-owner"), QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction")}
                + loginArguments(withDatabase(address, fresh)) + QStringList{source},
            address);
        db::Connection check;
        check.setConnectionString(connectionStringOf(withDatabase(address, fresh)));
        try {
            check.open(); // refuses a database without the program's tables
        } catch (const db::DbError&) {
            throw db::DbError(QStringLiteral("该备份不是本程序的数据库。"));
        }
        RequireProgramTables(check);
        db::Connection reference;
        reference.setConnectionString(connectionStringOf(address));
        reference.open();
        RequireKnownSchema(reference, check);
    } catch (const db::DbError& e) {
        admin->drop(fresh);
        result.reason = e.message();
        return result;
    }

    if (steps.closeConnections)
        steps.closeConnections();
    const QString busy = QStringLiteral("其他站点正在使用数据库，请先关闭其他站点的程序再恢复。");
    try {
        if (admin->sessionsOn(live) > 0)
            throw db::DbBusyError(busy);
        // Both renames or neither: the live name always holds a whole database.
        admin->begin();
        admin->execute(
            QStringLiteral("alter database %1 rename to %2").arg(quotedIdentifier(live), quotedIdentifier(kept)));
        admin->execute(
            QStringLiteral("alter database %1 rename to %2").arg(quotedIdentifier(fresh), quotedIdentifier(live)));
        admin->commit();
    } catch (const db::DbError& e) {
        admin->rollback();
        // a station that connected meanwhile makes the rename fail
        const bool othersOn = dynamic_cast<const db::DbBusyError*>(&e) == nullptr && [&] {
            try {
                return admin->sessionsOn(live) > 0;
            } catch (const db::DbError&) {
                return false;
            }
        }();
        admin->drop(fresh);
        result.reason = othersOn ? busy : e.message();
        return result;
    }
    result.outcome = RestoreResult::Restored;
    result.keptDatabase = kept;
    return result;
}
