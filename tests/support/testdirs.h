#pragma once

#include <QString>
#include <QTemporaryDir>
#include <optional>

namespace testsupport {

// The source tree, for tests that read fixtures committed beside them.
QString sourceDir();

// Copies the directory tree `from` to `to` (emptied first), hidden entries included.
void copyTree(const QString& from, const QString& to);

// True when running under CI, where a test whose peer is missing must fail
// instead of skipping.
bool runningInCi();

// The window placements and settings a test process writes go to a directory of its own for
// the life of this object, so tests running side by side never read each other's placements.
// A directory the caller chose through DOMVERA_WINDIR is kept.
class PrivateWindowDirectory {
public:
    PrivateWindowDirectory();

private:
    // Made only where no directory was chosen: a child process a test kills on
    // purpose inherits its parent's and would leave an empty one of its own behind.
    std::optional<QTemporaryDir> m_dir;
};

} // namespace testsupport
