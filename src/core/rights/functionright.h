#pragma once

#include "core/rights/rightsfile.h"

#include <QString>

// What an action that changes stored data needs: a right bit of one function
// number (several bits: any of them). A special right is a right of its own
// function (changing a past day's daily list needs "ändern" of function 16).
struct FunctionRight {
    int function = 0;
    quint8 right = rbView;
    friend bool operator==(const FunctionRight&, const FunctionRight&) = default;
};

constexpr FunctionRight PrintRightOf(int function) {
    return {function, rbPrint};
}
constexpr FunctionRight EditRightOf(int function) {
    return {function, rbEdit};
}
constexpr FunctionRight CreateRightOf(int function) {
    return {function, rbCreate};
}
constexpr FunctionRight ExportRightOf(int function) {
    return {function, rbExport};
}
constexpr FunctionRight DeleteRightOf(int function) {
    return {function, rbDelete};
}

// Whether the current user holds it.
bool Holds(FunctionRight need);

// The function and right as the rights editors name them:
// "Funktion 11 „Dauerrechnungen“, Recht „ändern“".
QString DescribeRight(FunctionRight need);

// The refusal: "Sie haben keine Berechtigung für diese Funktion." and, on the
// next line, the function and the right it lacks.
QString RefusalText(FunctionRight need);

// Shows the refusal unless the user holds the right; whether he holds it.
bool CheckFunctionRight(FunctionRight need);

// The first step of every action and run that changes stored data: shows the
// refusal and ends the action (Abort) unless the user holds the right.
void RequireRight(FunctionRight need);
