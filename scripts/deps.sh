# Sourced by scripts/run and scripts/test: installs the Debian packages that are
# missing, as root or through sudo.
domvera_install() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    domvera_apt_get update -qq &&
        domvera_apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# How long an apt-get waits for the package manager's lock that another
# install holds (scripts/run and scripts/test started together on a fresh
# machine): then it gives up with a message saying so.
DOMVERA_APT_LOCK_WAIT=${DOMVERA_APT_LOCK_WAIT:-600}

# apt-get as root or through sudo. dpkg's lock is waited for by apt-get
# itself; the lists' lock of "update" is not, so a run that failed on a lock
# is tried again until the wait is over.
domvera_apt_get() {
    local sudo="" err rc announced=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    local deadline=$((SECONDS + DOMVERA_APT_LOCK_WAIT))
    err="$(mktemp)"
    while :; do
        rc=0
        DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout="$DOMVERA_APT_LOCK_WAIT" \
            "$@" 2>"$err" || rc=$?
        if [ $rc -eq 0 ] || ! grep -q "Could not get lock" "$err"; then
            cat "$err" >&2
            rm -f "$err"
            return $rc
        fi
        if [ $SECONDS -ge $deadline ]; then
            cat "$err" >&2
            rm -f "$err"
            echo "Another package installation has held the package manager's lock for" \
                "$DOMVERA_APT_LOCK_WAIT seconds; run this script again once it has finished." >&2
            return $rc
        fi
        if [ -z "$announced" ]; then
            echo "Waiting for another package installation to finish..." >&2
            announced=1
        fi
        sleep 5
    done
}

DOMVERA_BUILD_PACKAGES=(cmake ninja-build g++ ccache pkg-config
    qt6-base-dev qt6-charts-dev qt6-svg-dev qt6-multimedia-dev libsqlite3-dev zlib1g-dev libdeflate-dev libjpeg62-turbo-dev
    libssl-dev libcurl4-openssl-dev libgtest-dev libgmock-dev libbenchmark-dev
    fonts-liberation2 libgl-dev libqt6opengl6-dev qt6-translations-l10n)
DOMVERA_TEST_PACKAGES=(python3 python3-aiosmtpd python3-pyftpdlib openssl poppler-utils xvfb xauth)

# Extra configure arguments of the calling script, e.g. compiler flags.
DOMVERA_CONFIGURE_ARGS=()

domvera_build() { # build-dir build-type [target...]; all targets when none given
    local src dir="$1" type="$2"
    shift 2
    src="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
    # The compiler cache is shared by every checkout of the tree, wherever it
    # lies: paths below the source tree are hashed relative to it.
    export CCACHE_BASEDIR="$src" CCACHE_NOHASHDIR=1
    # A configured directory is not configured again: the build itself re-runs
    # the configure step when a CMake file changed.
    [ -f "$dir/build.ninja" ] || cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
        "${DOMVERA_CONFIGURE_ARGS[@]}" >/dev/null
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
}
