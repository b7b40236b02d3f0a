#!/bin/sh
# Writes a batch file of N links (default 2000) over the regional tiles in runtime/ to
# standard output: transmitters between 49 and 61 N, 10 W and 5 E, each receiver up to two
# degrees away in each direction. The same file every time (a fixed linear congruential
# sequence), so that figures taken on different days measure the same links.
#   bench/batch-links.sh 2000 > /tmp/links.csv
n=${1:-2000}
awk -v n="$n" 'BEGIN {
    seed = 12345
    print "tx,rx"
    for (i = 0; i < n; ++i) {
        seed = (seed * 1103515245 + 12345) % 2147483648; a = seed / 2147483648
        seed = (seed * 1103515245 + 12345) % 2147483648; b = seed / 2147483648
        seed = (seed * 1103515245 + 12345) % 2147483648; c = seed / 2147483648
        seed = (seed * 1103515245 + 12345) % 2147483648; d = seed / 2147483648
        lat = 49 + 12 * a; lon = -10 + 15 * b
        rlat = lat + 4 * c - 2; rlon = lon + 4 * d - 2
        printf "%.4f N %.4f %s,%.4f N %.4f %s\n", lat, lon < 0 ? -lon : lon, lon < 0 ? "W" : "E",
               rlat, rlon < 0 ? -rlon : rlon, rlon < 0 ? "W" : "E"
    }
}'
