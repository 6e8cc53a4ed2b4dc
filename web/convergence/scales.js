// The charts' y scales and the texts of their axes.
import {state} from './state.js';

// A round number of an axis as the transcript writes it: 15 significant
// digits, trailing zeros dropped, scientific ("1E-5", "2,5E20") when the
// decimal exponent is above 15 or below -3, fixed otherwise ("0,0001",
// "1000"). The axes' values are a few digits each, far from any tie, so
// the one rounding to 15 digits gives the transcript's digits; the
// table's texts come from the module.
export function axisText(value) {
  if (value === 0)
    return '0';
  const [mantissa, power] = Math.abs(value).toExponential(14).split('e');
  const digits = mantissa.replace('.', '').replace(/0+$/, '');
  const exponent = Number(power) + 1;
  const separator = state.history.separatorText;
  let text;
  if (exponent > 15 || exponent < -3)
    text = digits[0] + (digits.length > 1 ? separator + digits.slice(1) : '') + `E${exponent - 1}`;
  else if (exponent <= 0)
    text = '0' + separator + '0'.repeat(-exponent) + digits;
  else if (digits.length <= exponent)
    text = digits + '0'.repeat(exponent - digits.length);
  else
    text = digits.slice(0, exponent) + separator + digits.slice(exponent);
  return (value < 0 ? '-' : '') + text;
}

// 10^k as a double (10 ** k is not always the nearest one).
const powerOfTen = (k) => Number(`1e${k}`);
// The powers of ten that are doubles other than zero and infinity.
const lowestPower = -323;
const highestPower = 308;

// The y axes: at most this many values, a few steps of the exponent or
// of the value between them.
const mostTicks = 8;
const powerSteps = [1, 2, 3, 5, 10, 20, 25, 50, 100];
const step = (span, steps) => steps.find((each) => span / each <= mostTicks) ?? steps.at(-1);

// Each y scale maps the values to plotted positions in a range that the
// chart library handles at any magnitude (it draws no values on an axis
// beyond about 1E17), and places its own ticks: plot(v) is the position
// of v (null where it has none), range the positions' range, ticks the
// positions marked and labels their texts.

// Logarithmic: the decimal exponent; the powers of ten marked.
export function logarithmicScale(values) {
  const plot = (value) => (value > 0 && value < Infinity ? Math.log10(value) : null);
  const positions = values.map(plot).filter((position) => position !== null);
  let low = positions.length === 0 ? 0 : Math.floor(Math.min(...positions));
  let high = positions.length === 0 ? 1 : Math.ceil(Math.max(...positions));
  if (high === low)
    ++high;
  const by = step(high - low, powerSteps);
  low = Math.floor(low / by) * by;
  high = Math.ceil(high / by) * by;
  let ticks = [];
  for (let power = low; power <= high; power += by) {
    if (power >= lowestPower && power <= highestPower)
      ticks.push(power);
  }
  // Values beyond the last marks that are doubles: the range ends at
  // them, and the doubles' last powers of ten are marked.
  if (high > highestPower) {
    ticks = endMarks(ticks, highestPower, by);
    high = Math.max(highestPower, ...positions);
  }
  if (low < lowestPower) {
    const negated = (powers) => powers.map((power) => -power).reverse();
    ticks = negated(endMarks(negated(ticks), -lowestPower, by));
    low = Math.min(lowestPower, ...positions);
  }
  return {plot, range: [low, high], ticks,
          labels: ticks.map((power) => axisText(powerOfTen(power)))};
}

// exponents are marked by apart, rising, and stop short of bound, the
// last one that is a double's: bound takes the place of the last mark if
// that lies nearer than half a step, or comes after it.
function endMarks(exponents, bound, by) {
  const near = exponents.length > 0 && bound - exponents.at(-1) < by / 2;
  return [...(near ? exponents.slice(0, -1) : exponents), bound];
}

// Linear: the value in units of a power of ten near the largest, so that
// the positions lie within ±10; steps of 1, 2 or 5 of a power of ten.
export function linearScale(values) {
  const finite = values.filter(Number.isFinite);
  if (finite.length === 0)
    finite.push(0);
  const largest = Math.max(...finite.map(Math.abs));
  const unit = largest === 0 ? 1
    : powerOfTen(Math.max(lowestPower, Math.floor(Math.log10(largest))));
  const plot = (value) => (Number.isFinite(value) ? value / unit : null);
  let low = Math.min(...finite) / unit;
  let high = Math.max(...finite) / unit;
  if (high === low) {
    --low;
    ++high;
  }
  const power = powerOfTen(Math.floor(Math.log10((high - low) / mostTicks)));
  const by = [1, 2, 5, 10].map((each) => each * power)
    .find((each) => (high - low) / each <= mostTicks);
  const first = Math.floor(low / by);
  const last = Math.ceil(high / by);
  const ticks = [];
  const labels = [];
  for (let count = first; count <= last; ++count) {
    const value = count * by * unit;
    if (Number.isFinite(value)) {
      ticks.push(count * by);
      labels.push(axisText(count === 0 ? 0 : value));
    }
  }
  return {plot, range: [first * by, last * by], ticks, labels};
}

// Signed logarithmic, for components whose sizes span many powers of
// ten: sign(v) log10(1 + |v| / 10^power), linear below 10^power (the
// smallest size of an iterate), zero and the powers of ten above
// 10^power, of either sign, marked (10^power itself lies too near zero).
function signedLogarithmicScale(values, power) {
  const floor = powerOfTen(power);
  const position = (size) => (size < floor ? Math.log1p(size / floor) / Math.LN10
    : Math.log10(size) - power + Math.log1p(floor / size) / Math.LN10);
  const plot = (value) =>
    (Number.isFinite(value) ? Math.sign(value) * position(Math.abs(value)) : null);
  const finite = values.filter(Number.isFinite);
  const largest = Math.max(0, ...finite);
  const smallest = -Math.min(0, ...finite);
  // The powers of ten spanned on either side of zero.
  const span = (size) => (size > 0 ? Math.max(0, Math.ceil(Math.log10(size)) - power) : 0);
  const by = step(span(largest) + span(smallest) + 2, powerSteps);
  // The marks of one side, up to the first power of ten at or above size
  // (or the last double one), and the side's edge.
  const side = (size) => {
    let exponents = [];
    for (let exponent = power + by; size > 0 && exponent <= highestPower; exponent += by) {
      exponents.push(exponent);
      if (powerOfTen(exponent) >= size)
        break;
    }
    if (size > 0 && power < highestPower && powerOfTen(exponents.at(-1) ?? power) < size)
      exponents = endMarks(exponents, highestPower, by);
    const sideMarks = exponents.map(powerOfTen);
    return {marks: sideMarks,
            edge: Math.max(size > 0 ? position(size) : 0, ...sideMarks.map(position))};
  };
  const up = side(largest);
  const down = side(smallest);
  const marks = [...down.marks.map((size) => -size).reverse(), 0, ...up.marks];
  return {plot, range: [-down.edge, up.edge], ticks: marks.map(plot), labels: marks.map(axisText)};
}

// The components' scale: linear, unless the iterate's size grows or
// shrinks more than a thousandfold over the sweeps (a run that diverges,
// or a guess far from the solution).
export function componentsScale(components) {
  const sizes = [];
  for (let row = 0; row < state.history.rows; ++row) {
    let size = 0;
    for (let column = 1; column <= state.history.order; ++column)
      size = Math.max(size, Math.abs(state.history.value(row, column)));
    if (size > 0 && size < Infinity)
      sizes.push(size);
  }
  const values = components.flat();
  if (sizes.length === 0 || Math.max(...sizes) <= 1000 * Math.min(...sizes))
    return linearScale(values);
  const power = Math.max(lowestPower,
                         Math.min(highestPower, Math.floor(Math.log10(Math.min(...sizes)))));
  return signedLogarithmicScale(values, power);
}

// The chart's sweeps, and for each column picked its values, a point a
// sweep, broken by a point of no value where sweeps were left out; rows
// maps each point to its record (-1 for the break).
export function series(columns) {
  const sweeps = [];
  const rows = [];
  const values = columns.map(() => []);
  for (let row = 0; row < state.history.rows; ++row) {
    if (row > 0 && row === state.history.gapRow) {
      sweeps.push(state.history.sweep(row) - 0.5);
      rows.push(-1);
      values.forEach((each) => each.push(NaN));
    }
    sweeps.push(state.history.sweep(row));
    rows.push(row);
    columns.forEach((column, index) => values[index].push(state.history.value(row, column)));
  }
  return {sweeps, rows, values};
}
