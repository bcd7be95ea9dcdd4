# Shared by scripts/demo.sh and the headless tour (tools/tour/tour.sh); sourced, not run.
# A demo session is: the back-office simulator on a free port of 127.0.0.1, and a profile
# folder holding the terminal's whole world (HOME, XDG folders, a private keyring), so the
# demo never reads or writes the user's own settings, documents or secret store.

# The simulator's demo accounts (its built-in shop; not credentials of the product).
DEMO_USERS=("admin:admin123:administrator, every permission"
            "cashier:cashier123:cashier, selling permissions only")

# Makes an empty profile in $1 and points this shell's HOME and XDG folders into it.
demo_use_profile() {
    local profile=$1
    mkdir -p "$profile/home" "$profile/config" "$profile/data" "$profile/cache" "$profile/runtime"
    chmod 700 "$profile/runtime"
    export HOME="$profile/home" XDG_CONFIG_HOME="$profile/config" XDG_DATA_HOME="$profile/data" \
           XDG_CACHE_HOME="$profile/cache" XDG_RUNTIME_DIR="$profile/runtime"
    # Nothing of the user's desktop session: the terminal gets its own bus and keyring.
    unset DBUS_SESSION_BUS_ADDRESS
}

# Starts the simulator (program $1, stderr to $2) as a coprocess and waits for its port.
# It exits by itself when this shell goes (its standard input closes). Sets DEMO_API_URL
# (bash sets DEMO_SIM_PID). Returns non-zero when it did not come up within 30 s.
demo_start_simulator() {
    local program=$1 errlog=$2 line=""
    shift 2
    # Lists asked without per_page come in pages of ten, as a real server sends them. Any
    # further arguments go to the simulator (a larger shop: --products 100000).
    coproc DEMO_SIM { exec "$program" --port 0 --default-per-page 10 --exit-on-stdin-close "$@" 2>"$errlog"; }
    if ! read -r -t 120 line <&"${DEMO_SIM[0]}" || [[ $line != LISTENING\ * ]]; then
        return 1
    fi
    DEMO_API_URL="http://127.0.0.1:${line#LISTENING }"
}

demo_stop_simulator() {
    if [ -n "${DEMO_SIM_PID:-}" ] && kill -0 "$DEMO_SIM_PID" 2>/dev/null; then
        kill "$DEMO_SIM_PID" 2>/dev/null || true
        wait "$DEMO_SIM_PID" 2>/dev/null || true
    fi
    DEMO_SIM_PID=""
}

# Provisions the profile in use against the simulator: the installation values (the client
# secret goes through standard input, never an argument). $1 = simulator, $2 = brimtel-cli.
demo_provision() {
    local sim=$1 cli=$2 dump id secret
    dump=$("$sim" --dump-demo-data 2>/dev/null) || return 1
    id=$(printf '%s\n' "$dump" | sed -n 's/.*"client_id": *"\([^"]*\)".*/\1/p' | head -n 1)
    secret=$(printf '%s\n' "$dump" | sed -n 's/.*"client_secret": *"\([^"]*\)".*/\1/p' | head -n 1)
    [ -n "$id" ] && [ -n "$secret" ] || return 1
    printf '%s' "$secret" | "$cli" setup --api-url "$DEMO_API_URL" --client-id "$id"
}

demo_print_users() {
    local entry
    echo "Demo users (simulator accounts):"
    for entry in "${DEMO_USERS[@]}"; do
        IFS=: read -r name password what <<<"$entry"
        printf '  %-8s password %-11s (%s)\n' "$name" "$password" "$what"
    done
}

# Runs a program inside a private D-Bus session with an unlocked keyring of its own, kept in
# the profile ($XDG_DATA_HOME/keyrings), so remember-me works without the user's keyring.
# Writes the program's process id to $1 before it starts.
demo_run_with_keyring() {
    local pidfile=$1
    shift
    dbus-run-session -- sh -c '
        pidfile=$1; shift
        printf "brimtel-demo-keyring" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1
        echo $$ >"$pidfile"
        exec "$@"' sh "$pidfile" "$@"
}
