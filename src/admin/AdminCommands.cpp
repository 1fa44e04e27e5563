#include "admin/AdminCommands.h"

#include "admin/BillGenerator.h"
#include "admin/MoveToServer.h"
#include "admin/PreparedDatabase.h"
#include "admin/ScaleCommands.h"
#include "admin/TemplateCommands.h"
#include "base/Clock.h"
#include "core/InstallSettings.h"
#include "core/LoggedOperator.h"
#include "core/ShareDM.h"
#include "core/Startup.h"
#include "core/UpgradeInfo.h"
#include "db/Connection.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/ServerConnection.h"
#include "store/StaffStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace {

const char* const Usage
    = "用法：\n"
      "  kelvo-admin init 目录    在目录中准备设置文件和数据库（已有数据库时拒绝）\n"
      "  kelvo-admin init 目录 --server \"Server=主机;Port=端口;Database=数据库;User=用户\"\n"
      "                           在数据库服务器上准备一个空的数据库（表、函数和初始数据），\n"
      "                           服务器的密码从提示或标准输入读取，连同服务器设置写入目录中的设置文件\n"
      "  kelvo-admin move-to-server 目录 --server \"Server=主机;Port=端口;Database=数据库;User=用户\"\n"
      "                           把目录中数据库文件的全部数据移到用 init --server 准备好的空数据库中，\n"
      "                           核对各表行数后把服务器设置写入目录中的设置文件（密码同 init --server）\n"
      "  kelvo-admin rekey 目录   更改数据库文件的密码（新密码从提示或标准输入读取；只用于数据库文件）\n"
      "  kelvo-admin generate 目录 张数 [--add]\n"
      "                           在数据库文件中生成演示和测试用的单据及其日志（已有单据时拒绝，--add "
      "时补在最早的单据之前；只用于数据库文件）\n"
      "  kelvo-admin reset-password 目录 姓名\n"
      "                           清除该员工的登陆密码（忘记密码时使用），下次登陆时不需要密码\n"
      "  kelvo-admin list-operators 目录\n"
      "                           列出员工的编号、姓名、类型、能否登陆和是否设置了密码\n"
      "                           （这两个命令作用于设置文件指定的数据库：数据库服务器或数据库文件）\n"
      "  kelvo-admin template check 文件…\n"
      "  kelvo-admin template render 文件 输出.pdf\n"
      "                           检查报表样式（用样例数据排版，列出提示和页数），render 另写出 PDF\n"
      "  kelvo-admin scale monitor 目录 [--seconds 秒数]\n"
      "                           按目录中设置文件的 [Scale] 读取称重仪表，每个读数打印一行\n"
      "  kelvo-admin scale simulate 协议 (--pty | --tcp 端口) [--weight 重量] [--unit 单位]\n"
      "                           [--interval 毫秒] [--faults split,noise,corrupt] [--seconds 秒数]\n"
      "                           模拟称重仪表：在伪终端或 127.0.0.1 的端口上反复发送车辆上磅、稳定、下磅的读数\n"
      "  kelvo-admin upgrade-keygen 私钥文件\n"
      "                           生成在线升级的签名密钥：私钥写入新文件（仅本人可读），公钥打印出来，\n"
      "                           构建程序时用 -DKELVO_UPGRADE_PUBLIC_KEY=公钥 放入程序\n"
      "  kelvo-admin upgrade-sign 私钥文件 信息文件 安装包 输出文件\n"
      "                           在信息文件（version=、package=、notes= 各行）后补上安装包的\n"
      "                           size= 和 sha256=，签名后写入输出文件\n";

// A station whose kelvo.ini names a database server works on the server
// only; the file beside it (left by move-to-server) is no longer its
// database.
bool namesServer(const QString& dir) { return !InstallSettings(dir).serverConnectionString().isEmpty(); }

// The commands for the file alone refuse on such a station, saying why.
bool refuseOnServer(const QString& dir, const char* command, AdminIo& io)
{
    if (!namesServer(dir))
        return false;
    io.err << command << " 只用于数据库文件：设置文件 " << InstallSettings(dir).filePath()
           << " 指定了数据库服务器，本站点的数据在服务器上，没有改动。\n";
    return true;
}

int init(const QString& dirArg, AdminIo& io)
{
    const QString dir = QDir(dirArg).absolutePath();
    const QString dbFile = DatabaseFilePath(dir);
    if (namesServer(dir)) {
        io.err << "设置文件已经指定了数据库服务器，没有改动：" << InstallSettings(dir).filePath() << "\n";
        return 1;
    }
    if (QFileInfo::exists(dbFile)) {
        io.err << "数据库已经存在，没有改动：" << dbFile << "\n";
        return 1;
    }
    if (!QDir().mkpath(dir)) {
        io.err << "无法创建目录：" << dir << "\n";
        return 1;
    }
    InstallSettings settings(dir);
    const bool hadSettings = settings.exists();
    // Each installation its own password, never the well-known default.
    settings.createIfMissing(InstallSettings::NewDatabasePassword());
    io.out << (hadSettings ? "沿用设置文件：" : "已写入设置文件：") << settings.filePath() << "\n";
    CreatePreparedDatabase(dbFile, settings.databasePassword(), Today());
    io.out << "已创建数据库：" << dbFile << "\n";
    return 0;
}

// The server of --server, without a password (nullopt after saying why).
std::optional<db::ConnectionString> serverArgument(const QString& serverArg, AdminIo& io)
{
    db::ConnectionString cs = db::ConnectionString::parse(serverArg);
    if (cs.value(QStringLiteral("Server")).isEmpty() || cs.value(QStringLiteral("Database")).isEmpty()) {
        io.err << "--server 后面应是 \"Server=主机;Port=端口;Database=数据库;User=用户\"。\n";
        return std::nullopt;
    }
    // A password on the command line would be seen by every user of the
    // computer.
    if (!cs.value(QStringLiteral("Password")).isEmpty()) {
        io.err << "不要把密码写在命令行上：kelvo-admin 会询问它（也可以从标准输入读取）。\n";
        return std::nullopt;
    }
    return cs;
}

// Adds the server's password, asked for; none (a server that trusts this
// computer's user) is allowed.
void askServerPassword(db::ConnectionString& cs, AdminIo& io)
{
    const QString password
        = io.readSecret(QStringLiteral("数据库服务器的密码（没有时直接回车）：")).value_or(QString());
    if (!password.isEmpty())
        cs.set(QStringLiteral("Password"), password);
}

int initServer(const QString& dirArg, const QString& serverArg, AdminIo& io)
{
    const QString dir = QDir(dirArg).absolutePath();
    std::optional<db::ConnectionString> server = serverArgument(serverArg, io);
    if (!server)
        return 2;
    db::ConnectionString& cs = *server;
    if (!InstallSettings(dir).serverConnectionString().isEmpty()) {
        io.err << "设置文件已经指定了数据库服务器，没有改动：" << InstallSettings(dir).filePath() << "\n";
        return 1;
    }
    if (!QDir().mkpath(dir)) {
        io.err << "无法创建目录：" << dir << "\n";
        return 1;
    }
    askServerPassword(cs, io);
    CreatePreparedServerDatabase(cs.toString(), Today());
    InstallSettings settings(dir);
    settings.createIfMissing(InstallSettings::NewDatabasePassword());
    settings.setServer(cs.toString());
    settings.setBackupStation(QSysInfo::machineHostName());
    io.out << "已在数据库服务器上准备好数据库：" << db::ServerAddress::from(cs).describe() << "\n";
    io.out << "已写入设置文件：" << settings.filePath() << "\n";
    io.out << "关闭时写每天备份的站点（[Server] BackupStation）：" << settings.backupStation() << "\n";
    return 0;
}

int moveToServer(const QString& dirArg, const QString& serverArg, AdminIo& io)
{
    const QString dir = QDir(dirArg).absolutePath();
    std::optional<db::ConnectionString> server = serverArgument(serverArg, io);
    if (!server)
        return 2;
    db::ConnectionString& cs = *server;
    const QString dbFile = DatabaseFilePath(dir);
    if (!QFileInfo::exists(dbFile)) {
        io.err << "找不到数据库文件：" << dbFile << "\n";
        return 1;
    }
    if (!InstallSettings(dir).serverConnectionString().isEmpty()) {
        io.err << "设置文件已经指定了数据库服务器，没有改动：" << InstallSettings(dir).filePath() << "\n";
        return 1;
    }
    // The file alone while it is copied and the settings change: a bill
    // saved meanwhile would stay behind in the file.
    if (!settleDatabasePassword(dir))
        throw db::DbBusyError(QStringLiteral("其他站点正在使用数据库，请先关闭所有站点的程序再移到数据库服务器。"));
    db::Connection file;
    file.openAlone(dbFile, InstallSettings(dir).databasePassword());
    askServerPassword(cs, io);
    const std::vector<MovedTable> moved = MoveToServer(file, cs.toString());
    for (const MovedTable& table : moved)
        io.out << "已复制 " << table.name << "：" << table.rows << " 行\n";
    io.out << "已移到数据库服务器（各表行数与数据库文件一致）：" << db::ServerAddress::from(cs).describe() << "\n";
    InstallSettings settings(dir);
    settings.setServer(cs.toString());
    settings.setBackupStation(QSysInfo::machineHostName());
    file.close();
    io.out << "已写入设置文件：" << settings.filePath() << "\n";
    io.out << "关闭时写每天备份的站点（[Server] BackupStation）：" << settings.backupStation() << "\n";
    io.out << "数据库文件留在原处，不再使用：" << dbFile << "\n";
    return 0;
}

std::optional<QString> askNewPassword(AdminIo& io)
{
    const auto first = io.readSecret(QStringLiteral("新的数据库密码："));
    if (!first)
        return std::nullopt;
    if (io.interactive) {
        const auto second = io.readSecret(QStringLiteral("再输入一次："));
        if (!second || *second != *first) {
            io.err << "两次输入的密码不一致，没有改动。\n";
            return std::nullopt;
        }
    }
    return first;
}

int rekey(const QString& dirArg, AdminIo& io)
{
    const QString dir = QDir(dirArg).absolutePath();
    if (refuseOnServer(dir, "rekey", io))
        return 1;
    const QString dbFile = DatabaseFilePath(dir);
    if (!QFileInfo::exists(dbFile)) {
        io.err << "找不到数据库文件：" << dbFile << "\n";
        return 1;
    }
    InstallSettings settings(dir);
    // The current password is checked before a new one is asked for.
    {
        db::Connection check;
        check.open(dbFile, settings.databasePassword());
    }

    const auto password = askNewPassword(io);
    if (!password) {
        io.err << "没有读到新密码，没有改动。\n";
        return 1;
    }
    if (password->isEmpty()) {
        io.err << "新密码不能为空（空密码会让数据库不再加密），没有改动。\n";
        return 1;
    }
    // The database alone first: no station may have it open while its key
    // and the setting change, and a station starting now waits until the
    // change is done.
    if (!settleDatabasePassword(dir)) // finish a change that was cut off first
        throw db::DbBusyError(QStringLiteral("其他站点正在使用数据库，请先关闭所有站点的程序再更改密码。"));
    db::Connection connection;
    connection.openAlone(dbFile, settings.databasePassword());
    // Pending first, then the database, then the settings: a cut at any
    // point leaves a pair that settleDatabasePassword() can finish.
    settings.setPendingDatabasePassword(*password);
    try {
        connection.rekey(*password);
    } catch (...) {
        settings.dropPendingDatabasePassword();
        throw;
    }
    // The password given, never one read back: the setting is this
    // process's alone while it holds the database.
    settings.commitDatabasePassword(*password);
    connection.close();
    io.out << "数据库密码已更改：" << dbFile << "\n";
    return 0;
}

int generate(const QString& dirArg, const QString& countArg, bool add, AdminIo& io)
{
    bool ok = false;
    const int count = countArg.toInt(&ok);
    if (!ok || count < 1) {
        io.err << "张数必须是正整数：" << countArg << "\n";
        return 2;
    }
    const QString dir = QDir(dirArg).absolutePath();
    if (refuseOnServer(dir, "generate", io))
        return 1;
    const QString dbFile = DatabaseFilePath(dir);
    if (!QFileInfo::exists(dbFile)) {
        io.err << "找不到数据库文件：" << dbFile << "\n";
        return 1;
    }
    settleDatabasePassword(dir);
    InstallSettings settings(dir);
    db::Connection connection;
    connection.open(dbFile, settings.databasePassword());
    QElapsedTimer timer;
    timer.start();
    const GeneratedBills made = GenerateBills(connection, count, add, Today());
    connection.close();
    io.out << "已生成 " << made.bills << " 张单据（另有 " << made.deleted << " 张生成后删除）、" << made.logRows
           << " 条操作日志、" << made.newStations << " 个新计量站，日期 " << made.firstDay.toString(Qt::ISODate)
           << " 至 " << made.lastDay.toString(Qt::ISODate) << "，用时 " << timer.elapsed() / 1000.0 << " 秒。\n";
    return 0;
}

// The program's data module on the directory's database, for the commands
// that work through the program's own routines; released on the way out.
// The database is the one the program would use: the server that kelvo.ini
// names, else the file (a password change cut off is finished first).
class DataModule {
public:
    explicit DataModule(const QString& dir) : saved_(CurrentRunState())
    {
        PrepareSession(dir);
        loggedOperator().name = QStringLiteral("kelvo-admin"); // the name in the system log
        ConnectDatabase();
    }
    ~DataModule()
    {
        ReleaseDatabase();
        RestoreRunState(saved_);
    }
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

private:
    RunState saved_;
};

// Where the commands act, for their output: the server or the file.
QString databaseOf(const QString& dir)
{
    const QString server = InstallSettings(dir).serverConnectionString();
    return server.isEmpty()
        ? DatabaseFilePath(dir)
        : QStringLiteral("数据库服务器 ") + db::ServerAddress::from(db::ConnectionString::parse(server)).describe();
}

bool databaseMissing(const QString& dir, AdminIo& io)
{
    const QString dbFile = DatabaseFilePath(dir);
    if (namesServer(dir) || QFileInfo::exists(dbFile))
        return false;
    io.err << "找不到数据库文件：" << dbFile << "\n";
    return true;
}

int resetPassword(const QString& dirArg, const QString& name, AdminIo& io)
{
    const QString dir = QDir(dirArg).absolutePath();
    if (databaseMissing(dir, io))
        return 1;
    const DataModule data(dir);
    QString reason;
    const int cleared = ClearOperatorPasswordByName(ProgramConnection(), name, &reason);
    if (cleared < 0) {
        io.err << "清除密码失败：" << reason << "\n";
        return 1;
    }
    if (cleared == 0) {
        io.err << "没有这个员工，没有改动：" << name << "\n";
        return 1;
    }
    io.out << "已清除员工 " << name << " 的登陆密码（" << databaseOf(dir)
           << "）：下次登陆时不需要密码，请登陆后立即在“更改登陆密码”中设置新密码。\n";
    return 0;
}

int listOperators(const QString& dirArg, AdminIo& io)
{
    const QString dir = QDir(dirArg).absolutePath();
    if (databaseMissing(dir, io))
        return 1;
    const DataModule data(dir);
    io.out << "编号\t姓名\t类型\t能否登陆\t密码\n";
    for (const OperatorSummary& op : ListOperators(ProgramConnection()))
        io.out << op.code << "\t" << op.name << "\t" << op.type << "\t" << (op.loginFlag ? "能登陆" : "不能登陆")
               << "\t" << (op.hasPassword ? "已设置" : "未设置") << "\n";
    return 0;
}

int upgradeKeygen(const QString& keyFile, AdminIo& io)
{
    const UpgradeKeyPair pair = NewUpgradeKeyPair();
    const QByteArray path = QFile::encodeName(keyFile);
    // The secret key: a new file nobody else may read, never over another.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        io.err << "无法创建私钥文件（文件已存在或目录不可写）：" << keyFile << "\n";
        return 1;
    }
    const QByteArray text = pair.secretKey + '\n';
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    if (::close(fd) != 0 || !written) {
        QFile::remove(keyFile);
        io.err << "无法写入私钥文件：" << keyFile << "\n";
        return 1;
    }
    io.out << "私钥已写入（请妥善保管，不要放进源代码仓库）：" << keyFile << "\n";
    io.out << "公钥：" << QString::fromLatin1(pair.publicKey) << "\n";
    io.out << "构建程序：cmake -DKELVO_UPGRADE_PUBLIC_KEY=" << QString::fromLatin1(pair.publicKey) << " ...\n";
    return 0;
}

int upgradeSign(const QStringList& args, AdminIo& io)
{
    QFile key(args[1]);
    QFile body(args[2]);
    QFile package(args[3]);
    if (!key.open(QIODevice::ReadOnly) || !body.open(QIODevice::ReadOnly) || !package.open(QIODevice::ReadOnly)) {
        io.err << "无法读取私钥文件、信息文件或安装包。\n";
        return 1;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&package)) {
        io.err << "无法读取安装包：" << args[3] << "\n";
        return 1;
    }
    // The size and hash always come from the package itself.
    QByteArray text;
    for (const QByteArray& line : body.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith("size=") || trimmed.startsWith("sha256=")
            || trimmed.startsWith("signature="))
            continue;
        text += line + '\n';
    }
    text += "size=" + QByteArray::number(package.size()) + '\n';
    text += "sha256=" + hash.result().toHex() + '\n';
    const QByteArray secret = key.readAll();
    const QByteArray signedFile = SignUpgradeInfo(text, secret);
    QFile out(args[4]);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(signedFile) != signedFile.size()) {
        io.err << "无法写入输出文件：" << args[4] << "\n";
        return 1;
    }
    io.out << "已签名：" << args[4] << "\n";
    return 0;
}

} // namespace

int RunAdminCommand(const QStringList& arguments, AdminIo& io)
{
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("template"))
        return RunTemplateCommand(arguments.mid(1), io.out, io.err);
    if (!arguments.isEmpty() && arguments[0] == QLatin1String("scale"))
        return RunScaleCommand(arguments.mid(1), io.out, io.err);
    const bool generateCommand = !arguments.isEmpty() && arguments[0] == QLatin1String("generate")
        && (arguments.size() == 3 || (arguments.size() == 4 && arguments[3] == QLatin1String("--add")));
    const bool resetCommand = arguments.size() == 3 && arguments[0] == QLatin1String("reset-password");
    const bool listCommand = arguments.size() == 2 && arguments[0] == QLatin1String("list-operators");
    const bool initServerCommand
        = arguments.size() == 4 && arguments[0] == QLatin1String("init") && arguments[2] == QLatin1String("--server");
    const bool moveCommand = arguments.size() == 4 && arguments[0] == QLatin1String("move-to-server")
        && arguments[2] == QLatin1String("--server");
    const bool upgradeCommand = (arguments.size() == 2 && arguments[0] == QLatin1String("upgrade-keygen"))
        || (arguments.size() == 5 && arguments[0] == QLatin1String("upgrade-sign"));
    if (!generateCommand && !resetCommand && !listCommand && !upgradeCommand && !initServerCommand && !moveCommand
        && (arguments.size() != 2
            || (arguments[0] != QLatin1String("init") && arguments[0] != QLatin1String("rekey")))) {
        io.err << Usage;
        return 2;
    }
    try {
        if (arguments.size() == 2 && arguments[0] == QLatin1String("upgrade-keygen"))
            return upgradeKeygen(arguments[1], io);
        if (arguments.size() == 5 && arguments[0] == QLatin1String("upgrade-sign"))
            return upgradeSign(arguments, io);
        if (initServerCommand)
            return initServer(arguments[1], arguments[3], io);
        if (moveCommand)
            return moveToServer(arguments[1], arguments[3], io);
        if (generateCommand)
            return generate(arguments[1], arguments[2], arguments.size() == 4, io);
        if (resetCommand)
            return resetPassword(arguments[1], arguments[2], io);
        if (listCommand)
            return listOperators(arguments[1], io);
        if (arguments[0] == QLatin1String("init"))
            return init(arguments[1], io);
        return rekey(arguments[1], io);
    } catch (const db::DbError& e) {
        io.err << e.message() << "\n";
    } catch (const std::exception& e) {
        io.err << QString::fromStdString(e.what()) << "\n";
    }
    return 1;
}
