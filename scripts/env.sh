# Sourced by the scripts: a UTF-8 locale where none is set (Qt otherwise notes that it
# switched to C.UTF-8), and the number of build jobs.
if [[ "$(locale charmap 2>/dev/null || true)" != "UTF-8" ]]; then
  export LC_ALL=C.UTF-8
fi
MORROWEN_JOBS="${MORROWEN_JOBS:-$(nproc)}"
