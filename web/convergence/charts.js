// The history's charts, drawn by uPlot, and saved as SVG or PNG.
import {byId, changeChart, pathChart, pathFigure, section} from './elements.js';
import {svg, svgName} from './methodsCharts.js';
import {componentsScale, logarithmicScale, series} from './scales.js';
import {largestPathOrder, state} from './state.js';
import {download} from './table.js';

// The sweep axis: whole sweeps only.
const sweepSteps = [1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 1e4, 2e4, 5e4,
                    1e5, 2e5, 5e5, 1e6, 2e6, 5e6, 1e7, 2e7, 5e7, 1e8, 2e8, 5e8, 1e9];
// The axes' font, the page's own, and the room beside a value for its
// tick and gap.
const axisFont = '12px Tahoma, "DejaVu Sans", Verdana, sans-serif';
const tickRoom = 10 + 5 + 4;
const measure = document.createElement('canvas').getContext('2d');

export function textWidth(labels) {
  measure.font = axisFont;
  return Math.max(0, ...labels.map((label) => measure.measureText(label).width));
}

// The colours of the scheme in force (style.css): the text's for the
// axes, a faint rule for the grid, and a colour a series.
export function colours() {
  const style = getComputedStyle(section);
  const strokes = [];
  for (let index = 1; style.getPropertyValue(`--series-${index}`).trim() !== ''; ++index)
    strokes.push(style.getPropertyValue(`--series-${index}`).trim());
  return {text: style.color, grid: style.getPropertyValue('--chart-grid').trim(), series: strokes};
}

// The axes of a chart against the sweep, in the scheme's colours: the
// sweeps marked at least their widest text apart, the y axis marked by
// scale.
export function chartAxes(scale, sweeps, colour) {
  const axis = {stroke: colour.text, font: axisFont, labelFont: axisFont,
                grid: {stroke: colour.grid, width: 1}, ticks: {stroke: colour.text, width: 1}};
  return [{...axis, label: 'Iteração', incrs: sweepSteps,
           values: (plot, splits) => splits.map(String),
           space: Math.max(50, textWidth([String(sweeps.at(-1))]) + 16)},
    {...axis, size: Math.ceil(textWidth(scale.labels)) + tickRoom, space: 0, incrs: [1],
     splits: () => scale.ticks, filter: (_, splits) => splits, values: () => scale.labels}];
}

// columns are the history's columns drawn, names their series' names,
// scale the y scale that makeScale makes from their values.
function chart(target, title, columns, names, makeScale) {
  const {sweeps, rows, values} = series(columns);
  const scale = makeScale(values);
  const colour = colours();
  // The legend shows a point's texts as the table does.
  const pointText = (column) => (plot, value, shown, index) =>
    (index === null || index === undefined || rows[index] < 0 ? ''
      : state.history.text(rows[index], column));
  const options = {
    title,
    width: Math.max(280, target.clientWidth || section.clientWidth - 32),
    height: 260,
    scales: {x: {time: false}, y: {range: () => scale.range}},
    axes: chartAxes(scale, sweeps, colour),
    series: [{label: 'Iteração', value: pointText(0)},
      ...names.map((seriesName, index) => {
        const stroke = colour.series[index % colour.series.length];
        return {label: seriesName, stroke, width: 2, value: pointText(columns[index]),
                points: {show: sweeps.length <= 60, fill: stroke}};
      })],
    cursor: {drag: {x: true, y: false}},
  };
  const drawn = new uPlot(options, [sweeps, ...values.map((each) => each.map(scale.plot))], target);
  drawn.scale = scale;
  drawn.plotted = values;
  return drawn;
}

export function destroyCharts() {
  for (const each of state.charts)
    each.destroy();
  state.charts = [];
}

export function drawCharts() {
  const order = state.history.order;
  destroyCharts();
  changeChart.replaceChildren();
  pathChart.replaceChildren();
  const measures = [order + 1, order + 2, order + 3];
  state.charts.push(chart(changeChart,
                          'Maior variação, resíduo e variação relativa (escala logarítmica)',
                          measures, ['Maior variação', 'Resíduo', 'Variação relativa'],
                          (values) => logarithmicScale(values.flat())));
  pathFigure.hidden = order > largestPathOrder;
  if (!pathFigure.hidden) {
    const components = Array.from({length: order}, (_, index) => index + 1);
    state.charts.push(chart(pathChart, 'Componentes da solução', components,
                            components.map((index) => `x${index}`), componentsScale));
  }
}

// The change chart as SVG: its axes as drawn, a line a series (broken
// where a sweep has no value), its title and legend in words.
function chartSvg(plot) {
  const width = 720;
  const height = 320;
  const plotLeft = 8 + Math.ceil(textWidth(plot.scale.labels)) + 8;
  const plotRight = width - 12;
  const plotTop = 36;
  const plotBottom = height - 60;
  const sweeps = plot.data[0];
  const first = sweeps[0];
  const last = Math.max(sweeps.at(-1), first + 1);
  const [y0, y1] = plot.scale.range;
  const px = (sweep) => plotLeft + ((sweep - first) / (last - first)) * (plotRight - plotLeft);
  const py = (position) => plotBottom - ((position - y0) / (y1 - y0)) * (plotBottom - plotTop);
  const colour = colours();
  const names = plot.series.slice(1).map((each) => each.label);
  const parts = [svg('title', {}, plot.root.querySelector('.u-title')?.textContent ?? ''),
                 svg('rect', {x: 0, y: 0, width: width, height: height,
                              fill: getComputedStyle(document.body).backgroundColor})];
  const axes = svg('g', {fill: colour.text, 'font-size': 12,
                         'font-family': 'Tahoma, "DejaVu Sans", Verdana, sans-serif'});
  axes.append(svg('text', {x: width / 2, y: 20, 'text-anchor': 'middle', 'font-weight': 'bold'},
                  parts[0].textContent));
  plot.scale.ticks.forEach((tick, index) => {
    axes.append(svg('line', {x1: plotLeft, y1: py(tick), x2: plotRight, y2: py(tick),
                             stroke: colour.grid}),
                svg('text', {x: plotLeft - 6, y: py(tick) + 4, 'text-anchor': 'end'},
                    plot.scale.labels[index]));
  });
  const by = sweepSteps.find((each) => (last - first) / each <= 10) ?? sweepSteps.at(-1);
  for (let sweep = Math.ceil(first / by) * by; sweep <= last; sweep += by)
    axes.append(svg('text', {x: px(sweep), y: plotBottom + 16, 'text-anchor': 'middle'},
                    String(sweep)));
  axes.append(svg('rect', {x: plotLeft, y: plotTop, width: plotRight - plotLeft,
                           height: plotBottom - plotTop, fill: 'none', stroke: colour.text}),
              svg('text', {x: (plotLeft + plotRight) / 2, y: plotBottom + 34,
                           'text-anchor': 'middle'}, 'Iteração'));
  parts.push(axes);
  const lines = svg('g', {fill: 'none', 'stroke-width': 2});
  plot.data.slice(1).forEach((positions, index) => {
    const stroke = colour.series[index % colour.series.length];
    let path = '';
    let inLine = false;
    positions.forEach((position, point) => {
      if (position === null || position === undefined || !Number.isFinite(position)) {
        inLine = false;
        return;
      }
      path += `${inLine ? 'L' : 'M'}${px(sweeps[point]).toFixed(2)},${py(position).toFixed(2)}`;
      inLine = true;
    });
    lines.append(svg('path', {d: path, stroke: stroke}));
    axes.append(svg('rect', {x: plotLeft + index * 200, y: height - 18, width: 16, height: 4,
                             fill: stroke}),
                svg('text', {x: plotLeft + index * 200 + 22, y: height - 12}, names[index]));
  });
  parts.push(lines);
  const drawing = svg('svg', {xmlns: svgName, width: width, height: height,
                              viewBox: `0 0 ${width} ${height}`});
  drawing.append(...parts);
  return '<?xml version="1.0" encoding="UTF-8"?>\n' +
         new XMLSerializer().serializeToString(drawing) + '\n';
}

byId('SaveChartSvg').addEventListener('click', () => {
  if (state.charts.length > 0)
    download(new TextEncoder().encode(chartSvg(state.charts[0])), 'image/svg+xml',
             'grafico-variacao.svg');
});
// The chart's canvas on the scheme's background.
byId('SaveChartPng').addEventListener('click', () => {
  if (state.charts.length === 0)
    return;
  const drawn = state.charts[0].ctx.canvas;
  const canvas = document.createElement('canvas');
  canvas.width = drawn.width;
  canvas.height = drawn.height;
  const context = canvas.getContext('2d');
  context.fillStyle = getComputedStyle(document.body).backgroundColor;
  context.fillRect(0, 0, canvas.width, canvas.height);
  context.drawImage(drawn, 0, 0);
  canvas.toBlob((blob) => blob.arrayBuffer().then((bytes) =>
    download(new Uint8Array(bytes), 'image/png', 'grafico-variacao.png')));
});
