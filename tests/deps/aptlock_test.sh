#!/usr/bin/env bash
# The install waits while another install holds the package manager's lock
# (apt-get fails with "Could not get lock" until it is free) and then goes
# on; a lock held beyond the wait ends with a message saying so. apt-get,
# dpkg-query, sudo and sleep are stand-ins on the PATH.
set -uo pipefail
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$APT_LOG"
n=$(($(cat "$APT_COUNT" 2>/dev/null || echo 0) + 1))
echo $n >"$APT_COUNT"
if [ "$n" -le "$APT_LOCKED_CALLS" ]; then
    echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4711 (apt-get)" >&2
    exit 100
fi
exit 0
STUB
printf '#!/usr/bin/env bash\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/bin/sudo"
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/bin/sleep"
chmod +x "$work/bin/"*
export APT_LOG="$work/apt.log" APT_COUNT="$work/count"

install() { # locked-calls wait
    rm -f "$APT_LOG" "$APT_COUNT"
    APT_LOCKED_CALLS="$1" DOMVERA_APT_LOCK_WAIT="$2" PATH="$work/bin:$PATH" bash -c \
        'set -euo pipefail; . "$0/scripts/deps.sh"; domvera_install somepackage' "$source_dir" \
        2>"$work/err"
}

status=0
# Locked for three tries, then free: the install goes through.
if ! install 3 600; then
    echo "FAIL: the install gave up while waiting for the lock:"
    cat "$work/err"
    status=1
elif ! grep -q "^-o DPkg::Lock::Timeout=600 install .*somepackage" "$APT_LOG" ||
    ! grep -q "Waiting for another package installation" "$work/err"; then
    echo "FAIL: no install after the wait, or no word of the wait:"
    cat "$APT_LOG" "$work/err"
    status=1
else
    echo "ok: installed after $(wc -l <"$APT_LOG") calls of apt-get"
fi
# Locked beyond the wait: a clear message and a failure.
if install 1000 0; then
    echo "FAIL: a lock held throughout counted as an install"
    status=1
elif ! grep -q "has held the package manager's lock for 0 seconds" "$work/err"; then
    echo "FAIL: no message on the lock:"
    cat "$work/err"
    status=1
else
    echo "ok: $(tail -n 1 "$work/err")"
fi
exit $status
