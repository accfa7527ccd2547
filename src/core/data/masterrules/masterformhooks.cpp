/*
 * One shared set of form callbacks, built on first use.
 */
#include "core/data/masterrules/masterformhooks.h"

MasterFormHookSet& MasterFormHooksRegistry() {
    static MasterFormHookSet hooks;
    return hooks;
}
