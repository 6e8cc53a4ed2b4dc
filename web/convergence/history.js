// A history as the section holds it: the run's, or a method's.

export const decoder = new TextDecoder();

// A history as the module hands it: order, separator (the run's decimal
// separator, a code point), values (the numbers, a record of order + 4
// after another: the sweep, x1..xn, the change, the residual and the
// relative change, NaN for none), csv (the bytes of "Baixar CSV"),
// starts (where each number's text begins in them: the table shows cell
// k as the bytes up to starts[k + 1] - 1), check (the check's lines),
// roles (what each line tells), criteria (the values of the rows', the
// columns' and Sassenfeld's criteria, as the lines write them, order
// each), report (the bytes of "Baixar relatório") and reordered (the
// reordered system's answer file; empty: none).
export class SweepHistory {
  constructor(record) {
    Object.assign(this, record);
    this.columns = this.order + 4;
    this.rows = this.values.length / this.columns;
    this.separatorText = String.fromCodePoint(this.separator);
    // Where sweeps were left out: the first row after them (0: none).
    this.gapRow = 0;
    for (let row = 1; row < this.rows && this.gapRow === 0; ++row) {
      if (this.sweep(row) !== this.sweep(row - 1) + 1)
        this.gapRow = row;
    }
  }

  value(row, column) {
    return this.values[row * this.columns + column];
  }

  sweep(row) {
    return this.value(row, 0);
  }

  text(row, column) {
    const cell = row * this.columns + column;
    return decoder.decode(this.csv.subarray(this.starts[cell], this.starts[cell + 1] - 1));
  }

  // The sweeps left out, as the table and its caption say it; '' when
  // none were.
  omission() {
    if (this.gapRow === 0)
      return '';
    const first = this.sweep(this.gapRow - 1) + 1;
    const last = this.sweep(this.gapRow) - 1;
    return first === last ? `1 iteração omitida, a ${first}`
      : `${last - first + 1} iterações omitidas, da ${first} à ${last}`;
  }
}

