# Sourced: joining and leaving the print spooler with its PDF queue.
# The print functions print through the queue "PDF" (A4); a job lands in
# ~/PDF as "<document>-job_<n>.pdf". The spooler (cupsd) is started when
# none runs, and the queue is added and made the default before the first
# Wine process, since Wine reads the printers when its spooler starts.
# Test runs, walks and benchmarks of several work trees may share the
# spooler: each notes itself (its shell's pid) in $KEM_PRINT_USERS, and the
# last one to leave stops a spooler that one of them started (its pid is
# noted there too).
KEM_PRINT_USERS=/tmp/kem-print-queue
KEM_PRINT_JOINED=

kem_print_queue_join() {
  command -v cupsd >/dev/null || return 0
  mkdir -p "$KEM_PRINT_USERS"
  (
    # A bounded wait: a lock nobody gives back must not hold a run forever.
    flock -w 60 9 || echo "the print spooler's lock was not given back in time" >&2
    if ! lpstat -r 2>/dev/null | grep -q 'is running'; then
      # The spooler must not inherit the lock's descriptor, or it would hold
      # the lock for as long as it runs.
      setsid cupsd -f </dev/null >/dev/null 2>&1 9>&- &
      echo $! > "$KEM_PRINT_USERS/cupsd.pid"
      for i in $(seq 100); do lpstat -r 2>/dev/null | grep -q 'is running' && break; sleep 0.1; done
    fi
    touch "$KEM_PRINT_USERS/run.$$"
  ) 9>"$KEM_PRINT_USERS/.lock"
  KEM_PRINT_JOINED=1
  if ! lpstat -p PDF >/dev/null 2>&1; then
    lpadmin -p PDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd -o PageSize=A4 ||
      echo "the PDF print queue could not be added" >&2
  fi
  lpadmin -d PDF 2>/dev/null && export KEM_PRINT_QUEUE=PDF || true
}

kem_print_queue_leave() {
  [ -n "$KEM_PRINT_JOINED" ] || return 0
  KEM_PRINT_JOINED=
  (
    flock -w 60 9 || echo "the print spooler's lock was not given back in time" >&2
    rm -f "$KEM_PRINT_USERS/run.$$"
    local f alive=
    for f in "$KEM_PRINT_USERS"/run.*; do
      [ -e "$f" ] || continue
      if kill -0 "${f##*.}" 2>/dev/null; then alive=1; else rm -f "$f"; fi
    done
    if [ -z "$alive" ] && [ -f "$KEM_PRINT_USERS/cupsd.pid" ]; then
      kill "$(cat "$KEM_PRINT_USERS/cupsd.pid")" 2>/dev/null || true
      rm -f "$KEM_PRINT_USERS/cupsd.pid"
    fi
  ) 9>"$KEM_PRINT_USERS/.lock"
}
