#!/usr/bin/env bash
# Prints the answers of an order-100 run (diagonally dominant, "," as the
# separator) with the sweep limit $1 and tolerance 0; of order $2 the same
# system made for that order.
sweeps="${1:-20000}"
order="${2:-100}"
awk -v sweeps="$sweeps" -v n="$order" 'BEGIN {
  print n
  for (i = 1; i <= n; i++) {
    for (j = 1; j <= n; j++) {
      if (i == j) print 2 * n; else printf "0,%d\n", (i * j) % 97
    }
    print i
  }
  print sweeps
  for (i = 1; i <= n; i++) print 0
  print 0
}'
