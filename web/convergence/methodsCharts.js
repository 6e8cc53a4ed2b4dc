// The methods' chart and, for order 2, their paths in the plane.
import {chartAxes, colours, textWidth} from './charts.js';
import {list} from './check.js';
import {methodsChart, planeChart, planeFigure, planeLegend, section} from './elements.js';
import {axisText, linearScale, logarithmicScale} from './scales.js';
import {state} from './state.js';

export function destroyMethodsChart() {
  state.methodsPlot?.destroy();
  state.methodsPlot = null;
  methodsChart.replaceChildren();
  planeChart.replaceChildren();
  planeLegend.replaceChildren();
  planeFigure.hidden = true;
}

// The methods' colours (style.css: they differ for colour-blind readers,
// in either scheme) and dashes, which tell them apart without colour.
const methodDashes = [[], [10, 5], [2, 4]];
function methodColours() {
  const style = getComputedStyle(section);
  return [1, 2, 3].map((index) => style.getPropertyValue(`--method-${index}`).trim());
}

// One chart of every method's largest change against the sweep: the
// sweeps of all of them, each method's values where it has them (a gap
// of its own breaks its line; another method's sweeps do not).
export function drawMethodsChart() {
  destroyMethodsChart();
  const made = state.compared.methods;
  const marks = new Set();
  for (const method of made) {
    for (let row = 0; row < method.rows; ++row)
      marks.add(method.sweep(row));
    if (method.gapRow > 0)
      marks.add(method.sweep(method.gapRow) - 0.5);
  }
  const sweeps = [...marks].sort((one, other) => one - other);
  const place = new Map(sweeps.map((sweep, index) => [sweep, index]));
  const rows = made.map((method) => {
    const at = new Array(sweeps.length).fill(-1);
    for (let row = 0; row < method.rows; ++row)
      at[place.get(method.sweep(row))] = row;
    return at;
  });
  const values = made.map((method, index) => rows[index].map((row) =>
    (row < 0 ? undefined : method.value(row, method.order + 1))));
  const scale = logarithmicScale(values.flat().filter((value) => value !== undefined));
  const colour = colours();
  const stroke = methodColours();
  const positions = values.map((each, index) => each.map((value, point) => {
    if (value === undefined)
      return made[index].gapRow > 0 &&
             sweeps[point] === made[index].sweep(made[index].gapRow) - 0.5 ? null : undefined;
    return scale.plot(value);
  }));
  const pointText = (index) => (plot, value, shown, point) =>
    (point === null || point === undefined || rows[index][point] < 0 ? ''
      : made[index].text(rows[index][point], made[index].order + 1));
  const options = {
    title: 'Maior variação de cada método (escala logarítmica)',
    width: Math.max(280, methodsChart.clientWidth || section.clientWidth - 32),
    height: 260,
    scales: {x: {time: false}, y: {range: () => scale.range}},
    axes: chartAxes(scale, sweeps, colour),
    series: [{label: 'Iteração',
              value: (plot, value) => (Number.isInteger(value) ? String(value) : '')},
      ...made.map((method, index) => ({label: method.title, stroke: stroke[index], width: 2,
                                       dash: methodDashes[index], value: pointText(index),
                                       points: {show: sweeps.length <= 60, fill: stroke[index]}}))],
    cursor: {drag: {x: true, y: false}},
  };
  state.methodsPlot = new uPlot(options, [sweeps, ...positions], methodsChart);
  state.methodsPlot.scale = scale;
  state.methodsPlot.plotted = values;
}

// ------------------------------------------------------ the plane

// For order 2: the two equations' lines in the x1–x2 plane, the
// solution where they cross, and each method's iterates as a path from
// the initial guess: the in-place orders change x1 first, then x2 (a
// staircase), Jacobi both at once (a zigzag). The first planeSweeps
// sweeps of each, in a view around the initial guess and the solution.
const planeSweeps = 60;
export const svgName = 'http://www.w3.org/2000/svg';

export function svg(tag, attributes, text) {
  const made = document.createElementNS(svgName, tag);
  for (const [attribute, value] of Object.entries(attributes))
    made.setAttribute(attribute, String(value));
  if (text !== undefined)
    made.textContent = text;
  return made;
}

// Each method's path: its points in the plane, up to the first that is
// not finite.
function planePath(method) {
  const points = [];
  const inPlace = method.name !== 'jacobi';
  for (let row = 0; row < method.rows && method.sweep(row) <= planeSweeps; ++row) {
    const point = [method.value(row, 1), method.value(row, 2)];
    if (!point.every(Number.isFinite))
      break;
    if (inPlace && points.length > 0)
      points.push([point[0], points.at(-1)[1]]);
    points.push(point);
  }
  return points;
}

export function drawPlane() {
  planeFigure.hidden = state.history.order !== 2 || state.compared.a.length !== 4;
  if (planeFigure.hidden)
    return;
  const [a11, a12, a21, a22] = state.compared.a;
  const [b1, b2] = state.compared.b;
  const determinant = a11 * a22 - a12 * a21;
  const solution = determinant !== 0
    ? [(b1 * a22 - a12 * b2) / determinant, (a11 * b2 - b1 * a21) / determinant] : null;
  const start = [state.history.value(0, 1), state.history.value(0, 2)];
  const paths = state.compared.methods.map(planePath);
  // The view: the initial guess, the solution and the first sweep of
  // each method, with a margin; a square of side 2 where they coincide.
  const seen = [start, ...(solution && solution.every(Number.isFinite) ? [solution] : []),
                ...paths.flatMap((path) => path.slice(0, 3))];
  const low = [0, 1].map((axis) => Math.min(...seen.map((point) => point[axis])));
  const high = [0, 1].map((axis) => Math.max(...seen.map((point) => point[axis])));
  const size = Math.max(high[0] - low[0], high[1] - low[1]);
  const span = Number.isFinite(size) && size > 0 ? size : 2;
  const centre = [0, 1].map((axis) => (low[axis] + high[axis]) / 2);
  const scales = [0, 1].map((axis) =>
    linearScale([centre[axis] - 0.6 * span, centre[axis] + 0.6 * span]));
  const width = 640;
  const height = 420;
  const plotLeft = 8 + Math.ceil(textWidth(scales[1].labels)) + 8;
  const plotBottom = height - 40;
  const plotTop = 12;
  const plotRight = width - 12;
  const [x0, x1] = scales[0].range;
  const [y0, y1] = scales[1].range;
  const px = (value) =>
    plotLeft + ((scales[0].plot(value) - x0) / (x1 - x0)) * (plotRight - plotLeft);
  const py = (value) =>
    plotBottom - ((scales[1].plot(value) - y0) / (y1 - y0)) * (plotBottom - plotTop);
  // Far outside the view a point is drawn at the view's edge's distance
  // a thousandfold: the line's direction stays, the number stays small.
  const clamp = (value) => Math.max(-1e5, Math.min(1e5, value));
  const colour = colours();
  const stroke = methodColours();
  const parts = [svg('title', {id: 'PlaneTitle'},
                     'O plano x1–x2: as retas das duas equações, a solução onde se cruzam ' +
                     'e as iterações de cada método a partir da solução inicial; os ' +
                     'valores estão nas tabelas')];
  parts.push(svg('clipPath', {id: 'PlaneClip'}, undefined));
  parts[1].append(svg('rect', {x: plotLeft, y: plotTop, width: plotRight - plotLeft,
                               height: plotBottom - plotTop}));
  // The axes' marks, as the other charts write numbers.
  const axes = svg('g', {fill: colour.text, 'font-size': 12,
                         'font-family': 'Tahoma, "DejaVu Sans", Verdana, sans-serif'});
  scales[0].ticks.forEach((tick, index) => {
    const x = plotLeft + ((tick - x0) / (x1 - x0)) * (plotRight - plotLeft);
    axes.append(svg('line', {x1: x, y1: plotTop, x2: x, y2: plotBottom, stroke: colour.grid}),
                svg('text', {x: x, y: plotBottom + 16, 'text-anchor': 'middle'},
                    scales[0].labels[index]));
  });
  scales[1].ticks.forEach((tick, index) => {
    const y = plotBottom - ((tick - y0) / (y1 - y0)) * (plotBottom - plotTop);
    axes.append(svg('line', {x1: plotLeft, y1: y, x2: plotRight, y2: y, stroke: colour.grid}),
                svg('text', {x: plotLeft - 6, y: y + 4, 'text-anchor': 'end'},
                    scales[1].labels[index]));
  });
  axes.append(svg('rect', {x: plotLeft, y: plotTop, width: plotRight - plotLeft,
                           height: plotBottom - plotTop, fill: 'none', stroke: colour.text}),
              svg('text', {x: (plotLeft + plotRight) / 2, y: height - 6, 'text-anchor': 'middle'},
                  'x1'),
              svg('text', {x: plotLeft + 4, y: plotTop + 14}, 'x2'));
  parts.push(axes);
  const plot = svg('g', {'clip-path': 'url(#PlaneClip)', fill: 'none', 'stroke-width': 2});
  // Each equation's line across the view (its scales' whole range, the
  // positions in units of 1 / plot(1)): a1·x1 + a2·x2 = b.
  const corners = [[x0, x1], [y0, y1]].map((range, axis) =>
    range.map((position) => position / scales[axis].plot(1)));
  [[a11, a12, b1, []], [a21, a22, b2, [6, 4]]].forEach(([p, q, b, dash]) => {
    let ends = null;
    if (q !== 0)
      ends = corners[0].map((x) => [x, (b - p * x) / q]);
    else if (p !== 0)
      ends = corners[1].map((y) => [b / p, y]);
    if (ends && ends.flat().every(Number.isFinite))
      plot.append(svg('line', {x1: clamp(px(ends[0][0])), y1: clamp(py(ends[0][1])),
                               x2: clamp(px(ends[1][0])), y2: clamp(py(ends[1][1])),
                               stroke: colour.text, 'stroke-width': 1.5,
                               'stroke-dasharray': dash.join(' ')}));
  });
  paths.forEach((path, index) => {
    plot.append(svg('polyline', {points: path.map(([x, y]) => `${clamp(px(x))},${clamp(py(y))}`)
                                   .join(' '),
                                 stroke: stroke[index],
                                 'stroke-dasharray': methodDashes[index].join(' ')}));
  });
  plot.append(svg('circle', {cx: clamp(px(start[0])), cy: clamp(py(start[1])), r: 4,
                             fill: colour.text, stroke: 'none'}));
  if (solution && solution.every(Number.isFinite))
    plot.append(svg('circle', {cx: clamp(px(solution[0])), cy: clamp(py(solution[1])), r: 6,
                               stroke: colour.text, 'stroke-width': 2}));
  parts.push(plot);
  planeChart.replaceChildren(...parts);
  // The legend, in words.
  const term = (value, component) => `${axisText(value)}·${component}`;
  const items = [
    `Linha contínua: ${term(a11, 'x1')} + ${term(a12, 'x2')} = ${axisText(b1)} (1ª equação).`,
    `Linha tracejada: ${term(a21, 'x1')} + ${term(a22, 'x2')} = ${axisText(b2)} (2ª equação).`,
    solution && solution.every(Number.isFinite)
      ? 'Círculo: a solução, onde as retas se cruzam, ' +
        `(x1; x2) ≈ (${axisText(solution[0])}; ${axisText(solution[1])}).`
      : 'As retas não se cruzam em um só ponto.',
    `Ponto: a solução inicial (${axisText(start[0])}; ${axisText(start[1])}).`,
    ...state.compared.methods.map((method, index) =>
      `${['Linha cheia', 'Tracejado longo', 'Pontilhado'][index]} colorida: ${method.title}` +
      (method.name === 'jacobi' ? ', as duas componentes de uma vez (zigue-zague).'
        : ', x1 e depois x2 (escada).')),
  ];
  planeLegend.replaceChildren(list('plane-legend', items));
}
