/*
 * Holds one installed rights checker in a file-level pointer and sends every delete through it:
 * first the right, then the yes/no question, and a refusal of either ends in the silent abort.
 */
#include "core/files/deleteguard.h"

#include "core/messages/messagecatalog.h"
#include "core/messages/messages.h"
#include "platform/errors.h"

namespace {
RightsChecker* g_checker = nullptr;
constexpr quint16 kDeleteQuestion = 65201;
} // namespace

RightsChecker* SetRightsChecker(RightsChecker* checker) {
    RightsChecker* previous = g_checker;
    g_checker = checker;
    return previous;
}

void ConfirmDelete(int functionNr, const QString& question) {
    ConfirmDelete(functionNr, question, {});
}

void ConfirmDelete(int functionNr, const QString& question,
                   const std::function<QString()>& details) {
    if (g_checker == nullptr)
        throw DbError(QStringLiteral("Die Berechtigungen sind nicht geladen; es kann nichts "
                                     "gelöscht werden."));
    if (!g_checker->CheckDeleteRight(functionNr))
        throw Abort{};
    // An empty question falls back to the catalog's standard text; the details run only once the
    // right was granted, and a non-empty result goes after two carriage returns.
    QString text = question.isEmpty() ? LoadMessage(kDeleteQuestion) : question;
    if (const QString lines = details ? details() : QString(); !lines.isEmpty())
        text += QStringLiteral("\r\r") + lines;
    if (!AskYesNo(text))
        throw Abort{};
}
