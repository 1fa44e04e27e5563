/*
 * Rethrows a captured exception to pick its text by type, with DbError caught before its base
 * std::exception.
 */
#include "db/DbError.h"

namespace db {

QString FailureReason(std::exception_ptr failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DbError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromStdString(e.what());
    } catch (...) { }
    return QStringLiteral("未知错误。");
}

} // namespace db
