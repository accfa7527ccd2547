/*
 * Turns a FunctionRight into a yes/no answer, a German description and a refusal box. Holds asks
 * HasRight about the current user, and DescribeRight and RefusalText build the text.
 * CheckFunctionRight shows that text when the right is missing, and RequireRight then throws Abort
 * so the caller's action ends.
 */
#include "core/rights/functionright.h"

#include "core/messages/messagecatalog.h"
#include "core/messages/messages.h"
#include "core/rights/rights.h"
#include "core/rights/rightstexts.h"
#include "platform/errors.h"

#include <QStringList>

using namespace Qt::StringLiterals;

bool Holds(FunctionRight need) {
    return HasRight(need.function, need.right);
}

QString DescribeRight(FunctionRight need) {
    QString name = GetRightName(need.function);
    QString text = name.isEmpty() ? u"Funktion %1"_s.arg(need.function)
                                  : u"Funktion %1 „%2“"_s.arg(need.function).arg(name);
    // A need of several bits is met by any of them.
    QStringList rights;
    // Column c stands for bit 1 << (c - 1), so a right of 0b101 names columns 1 and 3, joined by
    // "oder".
    for (int column = 1; column <= 6; ++column)
        if (need.right & (1 << (column - 1)))
            rights << u"„%1“"_s.arg(GetRightColumnName(column));
    if (!rights.isEmpty())
        text += u", Recht "_s + rights.join(u" oder "_s);
    return text;
}

QString RefusalText(FunctionRight need) {
    return LoadMessage(MsgNoFunctionRight) + u"\r"_s + DescribeRight(need);
}

bool CheckFunctionRight(FunctionRight need) {
    if (Holds(need))
        return true;
    ShowInfo(RefusalText(need));
    return false;
}

void RequireRight(FunctionRight need) {
    if (!CheckFunctionRight(need))
        throw Abort{};
}
