/*
 * A function-local static, created on first use, holds the one hook set of the process.
 */
#include "commercial/gui/editors/offereditorhooks.h"

OfferEditorHooks& OfferEditorHooksRegistry() {
    static OfferEditorHooks hooks;
    return hooks;
}
