/*
 * Keeps the closed flag that setState() obeys and picks the text for a refused step.
 */
#include "core/state/cubit.h"

#include "core/pocketbase/client_exception.h"

CubitBase::~CubitBase() = default;

void CubitBase::close()
{
    m_closed = true;
}

QString refusalText(const std::exception_ptr &failure)
{
    // The pointer must not be null: rethrowing a null one is undefined.
    try {
        std::rethrow_exception(failure);
    } catch (const pb::ClientException &error) {
        const QString server = error.serverMessage();
        return server.isEmpty() ? error.message() : server;
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unbekannter Fehler");
    }
}
