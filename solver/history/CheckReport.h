// The check of the system as JSON, for scripts and graders: the same
// verdicts and values as the check's lines, with every bit of each number.
#pragma once

#include <string>

#include "history/SystemCheck.h"

// Check as one JSON object (UTF-8, an LF at the end). Numbers are JSON
// numbers, each the shortest text that reads back to the same double
// (ShortestText); null stands for no value (a zero diagonal, a value
// beyond the double range, a radius not computed). Members:
//   "order": the run's order (0 where it ended before its sweeps),
//   "update": "gauss_seidel" (the sweeps update in place),
//   "criteria": {"rows", "columns", "sassenfeld"}, each
//     {"values": [number|null, ...], "holds": bool}; null without a system,
//   "zero_diagonal": [the 1-based rows whose diagonal is zero],
//   "spectral_radius": {"gauss_seidel": number|null, "jacobi": number|null,
//     "margin": SpectralRadiusMargin, "gauss_seidel_verdict" and
//     "jacobi_verdict": "converges"|"diverges"|"undecided"|null},
//   "ending": {"kind": "tolerance"|"limit"|"stopped"|"error", "sweeps": the
//     complete sweeps, "max_sweeps", "last_change": number|null,
//     "tolerance": number|null, "sweeps_to_go": number|null,
//     "error": null|{"message", "stage": "sweeps"|"answers",
//     "sweep": int|null, "row": int|null}},
//   "reorder": [the 1-based rows in their new order]|null,
//   "rate": {"value": number|null, "count": int}, "settled": bool,
//   "lines": [the check's lines, CheckLines with Separator].
std::string CheckReportJson(const TSystemCheck& Check, char32_t Separator);
