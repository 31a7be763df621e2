# Sourced by the test scripts that run programs on a JACK server of their own.
#
#   pids=()                             processes to stop when the script ends
#   trap 'stop_processes "${pids[@]}"' EXIT
#   start_jack_dummy NAME PERIOD LOG    || handle the failure
#
# start_jack_dummy starts a JACK server with the dummy driver (no sound card)
# at 44100 Hz, named NAME, with PERIOD frames per period, its output in LOG;
# appends its process id to `pids` and waits until clients can connect
# (status 1 when it does not come up). Clients of the script reach it through
# JACK_DEFAULT_SERVER and never start a server of their own.
#
# The name should be fixed: JACK keeps the entries of at most eight servers in
# a registry shared by the whole machine and does not free the entry of a
# server that was killed, but a server of the same name takes it back. A
# server of this name left running by a run that was killed is stopped first.
# (CTest runs the JACK tests one at a time: RESOURCE_LOCK jack.)
start_jack_dummy() {
  local name=$1 period=$2 log=$3
  export JACK_DEFAULT_SERVER=$name
  export JACK_NO_AUDIO_RESERVATION=1
  export JACK_NO_START_SERVER=1
  pkill -f "^jackd -n $name " 2>/dev/null && sleep 1
  jackd -n "$name" --no-realtime -d dummy -r 44100 -p "$period" >"$log" 2>&1 </dev/null &
  pids+=($!)
  timeout -k 2 20 jack_wait -w -t 15 >/dev/null 2>&1
}

# stop_processes PID...: asks each process to end, the last given first, waits
# up to five seconds for all of them, then ends the rest for sure.
stop_processes() {
  local pid i alive
  for ((i = $#; i >= 1; i--)); do kill "${!i}" 2>/dev/null || true; done
  for _ in $(seq 50); do
    alive=0
    for pid in "$@"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ $alive = 0 ] && return 0
    sleep 0.1
  done
  for pid in "$@"; do kill -KILL "$pid" 2>/dev/null || true; done
}
