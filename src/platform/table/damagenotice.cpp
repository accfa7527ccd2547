/*
 * Keeps one process-wide damage notice: SetDamageNotice swaps in a new one and hands back the
 * previous, and NoticeDamage passes a file to the current notice when one is set; both hold the
 * same mutex.
 */
#include "platform/table/damagenotice.h"

#include <mutex>

namespace table {

namespace {

std::mutex& noticeMutex() {
    static std::mutex mutex;
    return mutex;
}

DamageNotice& currentNotice() {
    static DamageNotice notice;
    return notice;
}

} // namespace

DamageNotice SetDamageNotice(DamageNotice notice) {
    const std::lock_guard lock(noticeMutex());
    // The previous notice goes back to the caller, who can set it again later to restore it.
    DamageNotice previous = std::move(currentNotice());
    currentNotice() = std::move(notice);
    return previous;
}

void NoticeDamage(const QString& file) {
    const std::lock_guard lock(noticeMutex());
    // The notice runs while the lock is held, so it must not call SetDamageNotice or NoticeDamage
    // itself: std::mutex is not recursive.
    if (currentNotice())
        currentNotice()(file);
}

} // namespace table
