// The explorer page's behaviour: reads the model's JSON document (window.regioncatModel), answers the
// search, and draws a selection's neighbourhood, or the whole model, in layers by dimension. Model
// text reaches the page only as text nodes, never as markup.
//
// Sections, in the order the page needs them: words, data and indexes, labels, the graph and its
// layout, the views, the controls, start-up. start() at the end is the one entry point; the bindings
// below are filled in there, once.
(function () {
  'use strict';

  const kinds = ['point', 'curve', 'surface', 'volume'];
  const kindsPlural = ['points', 'curves', 'surfaces', 'volumes'];
  // The stylesheet's custom properties that hold the dimensions' colours, in dimension order.
  const paletteProperties = ['--point', '--curve', '--surface', '--volume'];
  // Lists of ids and of groups stop there: beyond it a list is no help.
  const listedAtMost = 1000;
  const largestShown = 10;
  // Three steps reach from a volume down to points and from a point up to volumes.
  const deepest = 3;
  // The page opens on the whole model when, fitted to the view, its labels read (10 px at this
  // zoom is 7 px on screen); else on the summary, and the model is drawn whole on request. At
  // 1280×800, of Gmsh's tutorials t13 (36 regions) and t4 (47) open whole, t15 (43, fitted at 0.61),
  // t2 (66) and t5 (185) on the summary: below 0.7 the labels no longer read in screenshots.
  const readableZoom = 0.7;
  const zoomStep = 1.25;
  // Labels: font sizes in px, the width a name's lines wrap at (at the largest size), the widest node.
  const labelFont = {largest: 10, smallest: 7, lineHeight: 1.2, nameWidth: 150, widestNode: 240};
  // The layout's gaps in px: between columns, between the rows of a dimension, between dimensions.
  const grid = {columnGap: 28, rowGap: 30, bandGap: 56};
  // The graph's keys act on what is drawn; the summary has nothing to zoom.
  const graphKeys = {
    '+': () => zoomBy(zoomStep),
    '=': () => zoomBy(zoomStep),
    '-': () => zoomBy(1 / zoomStep),
    '0': () => fitGraph(),
  };

  let settings;
  let model;
  let index;
  let dom;
  let graph;
  let state;

  // -- Words ---------------------------------------------------------------------------------------

  function kindOf(dimension) {
    return dimension < kinds.length ? kinds[dimension] : 'dimension ' + dimension;
  }

  function pluralKindOf(dimension) {
    return dimension < kindsPlural.length ? kindsPlural[dimension] : 'dimension ' + dimension;
  }

  function countText(count, dimension) {
    return count.toLocaleString('en') + ' ' + (count === 1 ? kindOf(dimension) : pluralKindOf(dimension));
  }

  function regionsText(count) {
    return count.toLocaleString('en') + (count === 1 ? ' region' : ' regions');
  }

  function groupTitle(group) {
    const name = group.name ? '"' + group.name + '"' : 'unnamed';
    return name + ' (' + kindOf(group.dimension) + ' group ' + group.tag + ')';
  }

  // A model's regions carry their entity's tag; a catalog document's need not.
  function kindAndTag(region) {
    return kindOf(region.dimension) + (region.tag === undefined ? '' : ' ' + region.tag);
  }

  function tagText(region) {
    return region.tag === undefined ? '' : String(region.tag);
  }

  function regionTitle(region) {
    return kindAndTag(region) + (region.entityName ? ' "' + region.entityName + '"' : '');
  }

  // -- Data and indexes ----------------------------------------------------------------------------

  function readJson(elementId) {
    return JSON.parse(document.getElementById(elementId).textContent);
  }

  function addTo(map, key, value) {
    if (!map.has(key)) map.set(key, []);
    map.get(key).push(value);
  }

  function indexModel() {
    const regions = new Map();
    const byDimensionTag = new Map();
    const byEntityName = new Map();
    const groups = new Map();
    for (const region of model.regions) {
      regions.set(region.id, region);
      if (region.tag !== undefined) byDimensionTag.set(region.dimension + ':' + region.tag, region.id);
      if (region.entityName) {
        const name = region.entityName.toLowerCase();
        // A CAD file's names are paths: the last part finds an entity too.
        const last = name.slice(name.lastIndexOf('/') + 1);
        for (const key of new Set([name, last])) addTo(byEntityName, key, region.id);
      }
      for (const group of region.physicalGroups) {
        const key = group.dimension + ':' + group.tag;
        if (!groups.has(key)) {
          groups.set(key, {key: key, dimension: group.dimension, tag: group.tag, name: group.name, members: []});
        }
        groups.get(key).members.push(region.id);
      }
    }
    const groupsByName = new Map();
    for (const group of groups.values()) {
      if (group.name) addTo(groupsByName, group.name.toLowerCase(), group);
    }
    const dimensions = [...new Set(model.regions.map((region) => region.dimension))].sort((a, b) => a - b);
    // True for a Gmsh model's regions, whose ids regioncat makes from their tags.
    const idsFromTags = model.regions.every((region) => region.id === 4 * region.tag + region.dimension);
    return {regions, byDimensionTag, byEntityName, groups, groupsByName, dimensions, idsFromTags};
  }

  function region(id) {
    return index.regions.get(id);
  }

  // Each step down follows bounding regions, each step up bounded ones, from the selection outwards.
  function neighbourhoodLevels(ids, depth) {
    const seen = new Set(ids);
    const levels = [ids];
    let down = ids;
    let up = ids;
    for (let step = 1; step <= depth; step++) {
      const nextDown = [];
      const nextUp = [];
      for (const id of down) {
        for (const bounding of region(id).boundingRegions) {
          if (!seen.has(bounding)) { seen.add(bounding); nextDown.push(bounding); }
        }
      }
      for (const id of up) {
        for (const bounded of region(id).boundedRegions) {
          if (!seen.has(bounded)) { seen.add(bounded); nextUp.push(bounded); }
        }
      }
      if (nextDown.length + nextUp.length === 0) break;
      levels.push(nextDown.concat(nextUp));
      down = nextDown;
      up = nextUp;
    }
    return levels;
  }

  function shownByFilters(shown) {
    if (state.hiddenDimensions.has(shown.dimension)) return false;
    return !state.groupFilter ||
      shown.physicalGroups.some((group) => group.dimension + ':' + group.tag === state.groupFilter);
  }

  // An id, dim:tag, or a name: an entity's (whole, or the last part of a path) or a physical group's,
  // compared without case.
  function find(text) {
    if (/^-?\d+$/.test(text)) {
      const id = Number(text);
      return index.regions.has(id) ? {ids: [id]} : {problem: 'No region ' + text + '.'};
    }
    const dimensionTag = /^(\d+)\s*:\s*(-?\d+)$/.exec(text);
    if (dimensionTag) {
      const id = index.byDimensionTag.get(Number(dimensionTag[1]) + ':' + Number(dimensionTag[2]));
      if (id !== undefined) return {ids: [id]};
      return {problem: 'No ' + kindOf(Number(dimensionTag[1])) + ' of tag ' + dimensionTag[2] + '.'};
    }
    const key = text.toLowerCase();
    const named = index.byEntityName.get(key) || [];
    const namedGroups = index.groupsByName.get(key) || [];
    if (named.length === 0 && namedGroups.length === 0) return {problem: 'Nothing is named "' + text + '".'};
    if (named.length === 0 && namedGroups.length === 1) return {ids: namedGroups[0].members, group: namedGroups[0]};
    const ids = new Set(named);
    for (const group of namedGroups) for (const id of group.members) ids.add(id);
    return {ids: [...ids].sort((a, b) => a - b)};
  }

  // -- Labels --------------------------------------------------------------------------------------

  // A CAD file's names are paths whose heads all regions share: of each name drawn, the shortest
  // tail of whole parts (cut at "/") that no other name drawn ends with. Equal names keep all of it.
  function distinguishingTails(named) {
    const parts = new Map(named.map((shown) => [shown.id, shown.entityName.split('/')]));
    const tail = (id, length) => parts.get(id).slice(-length).join('/');
    const longest = Math.max(0, ...[...parts.values()].map((list) => list.length));
    const tails = new Map();
    for (let length = 1; length <= longest && tails.size < named.length; length++) {
      const counts = new Map();
      for (const shown of named) counts.set(tail(shown.id, length), (counts.get(tail(shown.id, length)) || 0) + 1);
      for (const shown of named) {
        if (tails.has(shown.id)) continue;
        const candidate = tail(shown.id, length);
        if (counts.get(candidate) === 1 || length === parts.get(shown.id).length) tails.set(shown.id, candidate);
      }
    }
    return tails;
  }

  // Long tails break after "/" and "::", the places where a path reads on: never inside a word.
  function wrappedName(name, widthOf, widest) {
    const pieces = name.split(/(?<=\/|::)/);
    const lines = [];
    let line = '';
    for (const piece of pieces) {
      if (line && widthOf(line + piece) > widest) {
        lines.push(line);
        line = piece;
      } else {
        line += piece;
      }
    }
    if (line) lines.push(line);
    return lines;
  }

  // The labels' font as the graph draws it, measured on a canvas of the page's own.
  function textMeasure(fontFamily) {
    const context = document.createElement('canvas').getContext('2d');
    return (text, size) => {
      context.font = size + 'px ' + fontFamily;
      return context.measureText(text).width;
    };
  }

  // The node's size for its text: a rectangle holds the text with a margin; an ellipse holds the
  // rectangle of the text when both sides grow by √2; a hexagon (flat top and bottom, points at the
  // sides) narrows towards its top, so it widens by its slope at the text's top line.
  function shapeAround(dimension, textWidth, textHeight) {
    if (dimension === 0) return {width: textWidth * Math.SQRT2 + 8, height: Math.max(32, textHeight * Math.SQRT2 + 4)};
    if (dimension === 3) {
      const height = Math.max(44, textHeight + 20);
      return {width: (textWidth + 16) / (1 - (textHeight + 6) / (2 * height)), height: height};
    }
    return {width: textWidth + 16, height: Math.max(32, textHeight + 10)};
  }

  function nodeLabels(drawn, measure) {
    const tails = distinguishingTails(drawn.filter((shown) => shown.entityName));
    const labels = new Map();
    for (const shown of drawn) {
      const tail = tails.get(shown.id);
      let size = labelFont.largest;
      let lines;
      let shape;
      for (;;) {
        const widthOf = (text) => measure(text, size);
        lines = [kindAndTag(shown), '#' + shown.id];
        if (tail) lines.push(...wrappedName(tail, widthOf, labelFont.nameWidth * size / labelFont.largest));
        const textWidth = Math.max(...lines.map(widthOf));
        shape = shapeAround(shown.dimension, textWidth, lines.length * size * labelFont.lineHeight);
        if (shape.width <= labelFont.widestNode || size <= labelFont.smallest) break;
        size -= 0.5;
      }
      labels.set(shown.id,
        {text: lines.join('\n'), size: size, width: Math.max(84, shape.width), height: shape.height});
    }
    return labels;
  }

  // -- The graph and its layout --------------------------------------------------------------------

  function cssProperty(name) {
    return getComputedStyle(document.documentElement).getPropertyValue(name).trim();
  }

  function createGraph(fontFamily) {
    const palette = paletteProperties.map(cssProperty);
    const shapes = ['ellipse', 'round-rectangle', 'rectangle', 'round-hexagon'];
    const made = cytoscape({
      container: dom.graph,
      minZoom: 0.05,
      maxZoom: 3,
      boxSelectionEnabled: false,
      autounselectify: true,
      style: [
        {selector: 'node[label]', style: {
          'label': 'data(label)', 'text-wrap': 'wrap', 'text-max-width': 'data(width)', 'text-valign': 'center',
          'text-halign': 'center', 'font-family': fontFamily, 'font-size': 'data(fontSize)',
          'line-height': labelFont.lineHeight,
          'color': '#fff', 'width': 'data(width)', 'height': 'data(height)', 'border-width': 0}},
        ...palette.map((colour, dimension) => ({selector: 'node.dimension-' + dimension,
          style: {'background-color': colour, 'shape': shapes[dimension]}})),
        {selector: 'node.selected',
          style: {'border-width': 4, 'border-color': cssProperty('--ink'), 'font-weight': 'bold'}},
        {selector: 'edge', style: {'width': 1.2, 'line-color': cssProperty('--edge'), 'curve-style': 'straight',
          'edge-distances': 'endpoints'}},
        {selector: 'edge.routed', style: {'curve-style': 'segments'}},
        {selector: 'edge.touches-selection', style: {'width': 2, 'line-color': cssProperty('--edge-selected')}},
        {selector: '.anchor', style: {'opacity': 0, 'events': 'no', 'width': 1, 'height': 1}},
      ],
    });
    made.on('tap', 'node', (event) => selectRegions([Number(event.target.data('region'))], 'graph'));
    // The canvas has no element per node: the graph's own title shows the node under the pointer.
    made.on('mouseover', 'node', (event) => {
      dom.graph.style.cursor = 'pointer';
      dom.graph.title = regionTitle(region(event.target.data('region')));
    });
    made.on('mouseout', 'node', () => {
      dom.graph.style.cursor = '';
      dom.graph.title = '';
    });
    return made;
  }

  // Dagre ranks a node by the longest path above it; invisible anchors, one per dimension, hold every
  // node that nothing drawn bounds in the rank of its dimension, so that layers stay dimensions.
  function anchorElements(drawn) {
    const drawnDimensions = [...new Set(drawn.map((shown) => shown.dimension))].sort((a, b) => b - a);
    if (drawnDimensions.length < 2) return [];
    const top = drawnDimensions[0];
    const bottom = drawnDimensions[drawnDimensions.length - 1];
    const elements = [];
    for (let dimension = top; dimension >= bottom; dimension--) {
      elements.push({group: 'nodes', data: {id: 'anchor' + dimension}, classes: 'anchor'});
      if (dimension < top) {
        elements.push({group: 'edges', data: {source: 'anchor' + (dimension + 1), target: 'anchor' + dimension},
          classes: 'anchor'});
      }
    }
    const drawnIds = new Set(drawn.map((shown) => shown.id));
    for (const shown of drawn) {
      const boundedDrawn = shown.boundedRegions.some((id) => drawnIds.has(id));
      if (shown.dimension < top && !boundedDrawn) {
        elements.push({group: 'edges', data: {source: 'anchor' + (shown.dimension + 1), target: String(shown.id)},
          classes: 'anchor'});
      } else if (shown.dimension === top) {
        elements.push({group: 'edges', data: {source: String(shown.id), target: 'anchor' + (top - 1)},
          classes: 'anchor'});
      }
    }
    return elements;
  }

  // The fit of a width × height drawing in the view: the zoom that fitting it would take.
  function fitZoom(width, height) {
    return Math.min(dom.graph.clientWidth / Math.max(width, 1), dom.graph.clientHeight / Math.max(height, 1));
  }

  // Dagre's order within each dimension of one connected block, placed on a grid of equal columns: a
  // dimension takes as many rows as make the block the view's shape. Rows hold one dimension each
  // and every node of a row the same height, so that the gaps between rows and between columns hold
  // no node. Places are relative to the block's top left corner.
  function gridPlan(nodes) {
    const bands = new Map();
    nodes.forEach((node) => addTo(bands, node.data('dimension'), node));
    const topDown = [...bands.keys()].sort((a, b) => b - a);
    const columnWidth = grid.columnGap + Math.max(...nodes.map((node) => node.outerWidth()));
    const bandHeight = new Map(topDown.map((dimension) =>
      [dimension, Math.max(...bands.get(dimension).map((node) => node.outerHeight()))]));
    const widest = Math.max(...[...bands.values()].map((band) => band.length));
    const heightWith = (columns) => topDown.reduce((sum, dimension) => {
      const rows = Math.ceil(bands.get(dimension).length / columns);
      return sum + rows * bandHeight.get(dimension) + (rows - 1) * grid.rowGap;
    }, (topDown.length - 1) * grid.bandGap);
    let columns = 1;
    for (let tried = 2; tried <= widest; tried++) {
      if (fitZoom(tried * columnWidth, heightWith(tried)) > fitZoom(columns * columnWidth, heightWith(columns))) {
        columns = tried;
      }
    }
    const rows = [];
    const places = [];
    let top = 0;
    for (const dimension of topDown) {
      const band = bands.get(dimension).sort((a, b) => a.position('x') - b.position('x'));
      const height = bandHeight.get(dimension);
      for (let first = 0; first < band.length; first += columns) {
        const members = band.slice(first, first + columns);
        // Whole columns of offset keep a short row centred on the same grid.
        const offset = Math.floor((columns - members.length) / 2);
        members.forEach((node, place) => {
          places.push({node: node, x: (offset + place + 0.5) * columnWidth, y: top + height / 2, row: rows.length});
        });
        rows.push({top: top, bottom: top + height});
        top += height + (first + columns < band.length ? grid.rowGap : grid.bandGap);
      }
    }
    return {rows, places, columnWidth, width: columns * columnWidth, height: top - grid.bandGap};
  }

  // Blocks that share no edge (an assembly's parts) are laid out each on its own grid and set side
  // by side in shelves, as many to a shelf as fit the view best; edges never leave their block.
  function placeBlocks(nodes) {
    const plans = nodes.union(nodes.connectedEdges()).components().map((block) => gridPlan(block.nodes()))
      .sort((a, b) => b.height - a.height);
    const shelvesOf = (perShelf) => {
      const shelves = [];
      for (let first = 0; first < plans.length; first += perShelf) shelves.push(plans.slice(first, first + perShelf));
      return shelves;
    };
    const sizeOf = (shelves) => ({
      width: Math.max(...shelves.map((shelf) => shelf.reduce((sum, plan) => sum + plan.width, 0))),
      height: shelves.reduce((sum, shelf) => sum + Math.max(...shelf.map((plan) => plan.height)), 0) +
        (shelves.length - 1) * grid.bandGap,
    });
    let best = shelvesOf(plans.length);
    for (let perShelf = plans.length - 1; perShelf >= 1; perShelf--) {
      const shelves = shelvesOf(perShelf);
      const [size, bestSize] = [sizeOf(shelves), sizeOf(best)];
      if (fitZoom(size.width, size.height) > fitZoom(bestSize.width, bestSize.height)) best = shelves;
    }
    let top = 0;
    for (const shelf of best) {
      let left = 0;
      for (const plan of shelf) {
        const rows = plan.rows.map((row) => ({top: top + row.top, bottom: top + row.bottom}));
        const block = {left: left, columnWidth: plan.columnWidth, rows: rows};
        for (const place of plan.places) {
          place.node.position({x: left + place.x, y: top + place.y});
          place.node.scratch('place', {block: block, row: place.row});
        }
        left += plan.width;
      }
      top += Math.max(...shelf.map((plan) => plan.height)) + grid.bandGap;
    }
  }

  // Edges between neighbouring rows are straight, from the bottom of one row to the top of the next:
  // they stay in the gap between them. Any other edge runs along the gap below its upper end, down
  // the gap between two columns, and along the gap above its lower end. Small offsets, one per edge,
  // keep edges that share a gap apart.
  function routeEdges(edges) {
    edges.forEach((edge, number) => {
      const source = edge.source();
      const target = edge.target();
      const {block, row: sourceRow} = source.scratch('place');
      const targetRow = target.scratch('place').row;
      const downward = sourceRow <= targetRow;
      const upper = downward ? source : target;
      const lower = downward ? target : source;
      const upperRow = block.rows[Math.min(sourceRow, targetRow)];
      const lowerRow = block.rows[Math.max(sourceRow, targetRow)];
      const spread = ((number % 5) - 2) * 3;
      const start = {x: upper.position('x'), y: upperRow.bottom};
      let points;
      let end;
      if (Math.abs(sourceRow - targetRow) === 1) {
        end = {x: lower.position('x'), y: lowerRow.top};
        points = [];
      } else if (sourceRow === targetRow) {
        end = {x: lower.position('x'), y: lowerRow.bottom};
        const below = upperRow.bottom + grid.rowGap / 2 + spread;
        points = [{x: start.x, y: below}, {x: end.x, y: below}];
      } else {
        end = {x: lower.position('x'), y: lowerRow.top};
        const middle = (start.x + end.x) / 2 - block.left;
        const corridor = block.left + Math.max(1, Math.round(middle / block.columnWidth)) * block.columnWidth + spread;
        const below = upperRow.bottom + grid.rowGap / 2 + spread;
        const above = lowerRow.top - grid.rowGap / 2 + spread;
        points = [{x: start.x, y: below}, {x: corridor, y: below}, {x: corridor, y: above}, {x: end.x, y: above}];
      }
      const [from, to] = downward ? [start, end] : [end, start];
      // Style values are read from text, which takes no exponent ("1e-15"): rounded, they have none.
      const px = (value) => Math.round(value * 100) / 100;
      const path = downward ? points : points.slice().reverse();
      edge.style({
        'source-endpoint': px(from.x - source.position('x')) + 'px ' + px(from.y - source.position('y')) + 'px',
        'target-endpoint': px(to.x - target.position('x')) + 'px ' + px(to.y - target.position('y')) + 'px',
      });
      if (path.length === 0) return;
      // Cytoscape places each bend by its weight along the line between the endpoints and its
      // distance from that line.
      const along = {x: to.x - from.x, y: to.y - from.y};
      const length = Math.hypot(along.x, along.y) || 1;
      const weights = path.map((point) =>
        Math.round(10000 * ((point.x - from.x) * along.x + (point.y - from.y) * along.y) / (length * length)) / 10000);
      const distances = path.map((point) => px(((point.y - from.y) * along.x - (point.x - from.x) * along.y) / length));
      edge.addClass('routed');
      edge.style({'segment-weights': weights, 'segment-distances': distances});
    });
  }

  function draw(drawn, selectedIds) {
    const drawnIds = new Set(drawn.map((shown) => shown.id));
    const labels = nodeLabels(drawn, state.measure);
    const elements = [];
    for (const shown of drawn) {
      const label = labels.get(shown.id);
      elements.push({group: 'nodes', data: {id: String(shown.id), region: shown.id, dimension: shown.dimension,
        label: label.text, fontSize: label.size, width: label.width, height: label.height},
        classes: 'dimension-' + shown.dimension + (selectedIds.has(shown.id) ? ' selected' : '')});
    }
    for (const shown of drawn) {
      for (const bounding of shown.boundingRegions) {
        if (!drawnIds.has(bounding)) continue;
        const touches = selectedIds.has(shown.id) || selectedIds.has(bounding);
        elements.push({group: 'edges',
          data: {id: shown.id + '>' + bounding, source: String(shown.id), target: String(bounding)},
          classes: touches ? 'touches-selection' : ''});
      }
    }
    graph.batch(() => {
      graph.elements().remove();
      graph.add(elements);
      graph.add(anchorElements(drawn));
    });
    // Dagre gives the order within each dimension that crosses fewest edges; the grid gives the places.
    graph.layout({name: 'dagre', rankDir: 'TB', nodeSep: 14, rankSep: 70, edgeSep: 8, fit: false, animate: false})
      .run();
    graph.remove('.anchor');
    // The header's height changes with its controls and messages: the graph's size is read again.
    graph.resize();
    graph.batch(() => {
      placeBlocks(graph.nodes());
      routeEdges(graph.edges());
    });
    fitGraph();
  }

  function fitGraph() {
    // Room at the top for the zoom controls.
    graph.fit(graph.elements(), 44);
  }

  function zoomBy(factor) {
    const centre = {x: dom.graph.clientWidth / 2, y: dom.graph.clientHeight / 2};
    graph.zoom({level: graph.zoom() * factor, renderedPosition: centre});
  }

  // -- The views -----------------------------------------------------------------------------------

  function element(tag, properties, children) {
    const made = document.createElement(tag);
    Object.assign(made, properties || {});
    for (const child of children || []) made.append(child);
    return made;
  }

  function say(text, problem) {
    dom.status.textContent = text;
    dom.status.classList.toggle('problem', Boolean(problem));
  }

  function wholeModelDrawable() {
    return model.regions.length <= settings.maxNodes;
  }

  // What is drawn: the selection's neighbourhood level by level while it fits, the whole model when
  // asked for, or nothing (null) for the summary.
  function drawnIds() {
    if (state.selection) {
      const ids = [];
      for (const level of neighbourhoodLevels(state.selection.ids, state.depth)) {
        if (ids.length + level.length > settings.maxNodes) return {ids: ids.length ? ids : null, truncated: true};
        ids.push(...level);
      }
      return {ids: ids, truncated: false};
    }
    return {ids: state.wholeModel ? model.regions.map((shown) => shown.id) : null, truncated: false};
  }

  function render() {
    const {ids, truncated} = drawnIds();
    const showSummary = ids === null;
    dom.summary.hidden = !showSummary;
    dom.zoomControls.hidden = showSummary;
    if (showSummary) {
      graph.elements().remove();
      if (state.selection) {
        say(regionsText(state.selection.ids.length) + ' selected: more than the ' + settings.maxNodes +
            ' drawn at once (regioncat --max-nodes); pick one in the details', true);
      } else {
        say(regionsText(model.regions.length) + '. Search, pick a region in the summary' +
            (wholeModelDrawable() ? ', or show the whole model (W).' : '.'));
      }
      return;
    }
    const drawn = ids.map(region).filter(shownByFilters);
    draw(drawn, new Set(state.selection ? state.selection.ids : []));
    const hidden = ids.length - drawn.length;
    let text = state.selection ? state.selection.title + ': ' : 'Whole model: ';
    text += regionsText(drawn.length) + ' drawn';
    if (hidden > 0) text += ', ' + hidden.toLocaleString('en') + ' hidden by the filters';
    if (truncated) text += '; deeper levels left out (more than ' + settings.maxNodes + ' regions)';
    say(text);
  }

  function idList(ids, relation) {
    if (ids.length === 0) return element('span', {className: 'none', textContent: 'none'});
    const list = element('ul', {className: 'ids'});
    list.dataset.relation = relation;
    for (const id of ids.slice(0, listedAtMost)) {
      const button = element('button', {type: 'button', textContent: String(id), title: regionTitle(region(id))});
      button.dataset.region = String(id);
      button.dataset.dimension = String(region(id).dimension);
      list.append(element('li', {}, [button]));
    }
    if (ids.length <= listedAtMost) return list;
    return element('div', {}, [list, element('p', {className: 'note',
      textContent: 'The first ' + listedAtMost + ' of ' + ids.length.toLocaleString('en') + '.'})]);
  }

  function groupButton(group) {
    const button = element('button', {type: 'button', className: 'link', textContent: groupTitle(group)});
    button.dataset.group = group.key;
    return button;
  }

  function definitionList(rows) {
    const list = element('dl');
    for (const [term, value] of rows) list.append(element('dt', {textContent: term}), element('dd', {}, [value]));
    return list;
  }

  function showRegionDetails(shown) {
    const none = () => element('span', {className: 'none', textContent: 'none'});
    const groupsOfRegion = shown.physicalGroups.length === 0
      ? none()
      : element('ul', {className: 'ids'}, shown.physicalGroups.map((group) =>
          element('li', {}, [groupButton(index.groups.get(group.dimension + ':' + group.tag))])));
    dom.details.replaceChildren(
      element('h2', {tabIndex: -1, textContent: 'Region ' + shown.id}),
      definitionList([
        ['id', String(shown.id)],
        ['dimension', shown.dimension + ' (' + kindOf(shown.dimension) + ')'],
        ['tag', shown.tag === undefined ? none() : String(shown.tag)],
        ['name', shown.name],
        ['entity name', shown.entityName ? shown.entityName : none()],
        ['physical groups', groupsOfRegion],
      ]),
      element('h3', {textContent: 'Bounding regions (' + shown.boundingRegions.length + ')'}),
      idList(shown.boundingRegions, 'bounding'),
      element('h3', {textContent: 'Bounded regions (' + shown.boundedRegions.length + ')'}),
      idList(shown.boundedRegions, 'bounded'));
  }

  function showSelectionDetails(selection) {
    const rows = [];
    if (selection.group) {
      rows.push(['dimension', selection.group.dimension + ' (' + kindOf(selection.group.dimension) + ')'],
        ['tag', String(selection.group.tag)], ['name', selection.group.name || 'none']);
    }
    rows.push(['regions', String(selection.ids.length)]);
    dom.details.replaceChildren(
      element('h2', {tabIndex: -1, textContent: selection.title}),
      definitionList(rows),
      element('h3', {textContent: 'Selected regions'}),
      idList(selection.ids, 'selected'));
  }

  function showOverviewDetails() {
    const legend = element('ul', {className: 'ids'}, index.dimensions.map((dimension) =>
      element('li',
        {className: 'swatch-' + dimension, textContent: ' ' + countText(model.counts[dimension], dimension) + ' '})));
    dom.details.replaceChildren(
      element('h2', {tabIndex: -1, textContent: 'No region selected'}),
      element('p', {textContent: 'Search above, or click a region in the graph or in the summary' +
        '. A region\'s neighbourhood shows the regions that bound it, down to points, and the regions it bounds, ' +
        'up to volumes, as deep as the depth asks.' + (index.idsFromTags ? ' Ids are 4 × tag + dimension.' : '')}),
      legend);
  }

  function showDetails() {
    const selection = state.selection;
    if (!selection) showOverviewDetails();
    else if (selection.ids.length === 1 && !selection.group) showRegionDetails(region(selection.ids[0]));
    else showSelectionDetails(selection);
  }

  function selectRegions(ids, from, group, query) {
    const title = group ? 'Group ' + groupTitle(group)
      : ids.length === 1 ? 'Region ' + ids[0] + ', ' + regionTitle(region(ids[0]))
      : regionsText(ids.length) + ' named "' + query + '"';
    state.selection = {ids: ids, title: title, group: group || null};
    showDetails();
    render();
    if (from === 'details') dom.details.querySelector('h2').focus();
  }

  // Back to how the page opened: the whole model when it reads at the page's size, else the summary.
  function showOverview() {
    state.selection = null;
    state.wholeModel = state.opensOnWholeModel;
    showDetails();
    render();
  }

  function showWholeModel() {
    if (!wholeModelDrawable()) {
      say(regionsText(model.regions.length) + ': more than the ' + settings.maxNodes +
          ' drawn at once (regioncat --max-nodes). Search, or pick a region in the summary.', true);
      return;
    }
    state.selection = null;
    state.wholeModel = true;
    showDetails();
    render();
  }

  function table(headings, rows) {
    const head = element('tr', {}, headings.map(([text, numeric]) =>
      element('th', {textContent: text, className: numeric ? 'number' : ''})));
    const body = rows.map((cells) => element('tr', {}, cells.map(([value, numeric]) =>
      element('td', {className: numeric ? 'number' : ''}, [value]))));
    return element('table', {}, [element('thead', {}, [head]), element('tbody', {}, body)]);
  }

  function regionButton(id) {
    const button = element('button', {type: 'button', textContent: String(id)});
    button.dataset.region = String(id);
    button.dataset.dimension = String(region(id).dimension);
    return element('span', {className: 'ids'}, [button]);
  }

  function buildSummary() {
    const dimensions = index.dimensions;
    const top = dimensions[dimensions.length - 1];
    const largest = model.regions.filter((shown) => shown.dimension === top)
      .sort((a, b) => b.boundingRegions.length - a.boundingRegions.length || a.id - b.id)
      .slice(0, largestShown);
    const groupRows = [...index.groups.values()]
      .sort((a, b) => b.members.length - a.members.length || a.dimension - b.dimension || a.tag - b.tag)
      .slice(0, listedAtMost)
      .map((group) => [[groupButton(group)], [String(group.dimension), true], [String(group.tag), true],
        [group.members.length.toLocaleString('en'), true]]);
    const countRows = dimensions.map((dimension) => [[String(dimension), true], [pluralKindOf(dimension)],
      [model.counts[dimension].toLocaleString('en'), true]]);
    countRows.push([[''], ['all'], [model.regions.length.toLocaleString('en'), true]]);
    dom.summary.replaceChildren(
      element('h2', {textContent: 'Summary of ' + model.file}),
      element('div', {className: 'columns'}, [
        element('section', {}, [element('h3', {textContent: 'Regions per dimension'}),
          table([['dim', true], ['kind'], ['regions', true]], countRows)]),
        element('section', {}, [
          element('h3', {textContent: 'Largest ' + pluralKindOf(top) + ' (most bounding regions)'}),
          table([['id'], ['tag', true], ['entity name'], ['bounding', true]], largest.map((shown) =>
            [[regionButton(shown.id)], [tagText(shown), true], [shown.entityName || ''],
              [String(shown.boundingRegions.length), true]]))]),
      ]),
      element('h3', {textContent: 'Physical groups (' + index.groups.size + ')'}),
      index.groups.size === 0 ? element('p', {className: 'none', textContent: 'none'})
        : table([['group'], ['dim', true], ['tag', true], ['regions', true]], groupRows));
  }

  // -- The controls --------------------------------------------------------------------------------

  function onSearch(event) {
    event.preventDefault();
    const text = dom.search.value.trim();
    if (!text) return;
    const found = find(text);
    if (found.problem) say(found.problem, true);
    else selectRegions(found.ids, 'search', found.group, text);
  }

  function buildDimensionFilter() {
    for (const dimension of index.dimensions) {
      const box = element('input',
        {type: 'checkbox', checked: !state.hiddenDimensions.has(dimension), id: 'show-dimension-' + dimension});
      box.dataset.dimension = String(dimension);
      dom.dimensionFilter.append(element('label', {}, [box, ' ' + pluralKindOf(dimension)]));
    }
  }

  function onDimensionFilter(event) {
    const dimension = Number(event.target.dataset.dimension);
    if (event.target.checked) state.hiddenDimensions.delete(dimension);
    else state.hiddenDimensions.add(dimension);
    render();
  }

  function buildGroupFilter() {
    for (const group of [...index.groups.values()].sort((a, b) => a.dimension - b.dimension || a.tag - b.tag)) {
      dom.groupFilter.append(element('option', {value: group.key, textContent: groupTitle(group)}));
    }
    dom.groupFilter.disabled = index.groups.size === 0;
  }

  // Ids and groups are buttons wherever they are listed: one handler for them all.
  function onListClick(event) {
    const button = event.target.closest('button');
    if (!button) return;
    const from = button.closest('#details') ? 'details' : 'summary';
    const group = index.groups.get(button.dataset.group);
    if (button.dataset.region) selectRegions([Number(button.dataset.region)], from);
    else if (group) selectRegions(group.members, from, group);
  }

  function typingIn(target) {
    return target instanceof HTMLInputElement || target instanceof HTMLSelectElement ||
      target instanceof HTMLTextAreaElement;
  }

  function onKey(event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.key === 'Escape') {
      if (state.selection && !(event.target === dom.search && dom.search.value)) showOverview();
      return;
    }
    if (typingIn(event.target)) return;
    if (event.key === '/') {
      event.preventDefault();
      dom.search.focus();
      dom.search.select();
    } else if (event.key === 'w' || event.key === 'W') {
      showWholeModel();
    } else if (graphKeys[event.key] && !dom.zoomControls.hidden) {
      event.preventDefault();
      graphKeys[event.key]();
    }
  }

  function wireControls() {
    dom.searchForm.addEventListener('submit', onSearch);
    buildDimensionFilter();
    dom.dimensionFilter.addEventListener('change', onDimensionFilter);
    buildGroupFilter();
    dom.groupFilter.addEventListener('change', () => { state.groupFilter = dom.groupFilter.value; render(); });
    dom.depth.value = String(state.depth);
    dom.depth.addEventListener('change', () => { state.depth = Number(dom.depth.value); render(); });
    dom.overview.addEventListener('click', showOverview);
    dom.wholeModel.addEventListener('click', showWholeModel);
    dom.wholeModel.disabled = !wholeModelDrawable();
    if (dom.wholeModel.disabled) {
      dom.wholeModel.title = 'More than the ' + settings.maxNodes + ' regions drawn at once (regioncat --max-nodes)';
    }
    dom.zoomIn.addEventListener('click', () => zoomBy(zoomStep));
    dom.zoomOut.addEventListener('click', () => zoomBy(1 / zoomStep));
    dom.fit.addEventListener('click', fitGraph);
    dom.details.addEventListener('click', onListClick);
    dom.summary.addEventListener('click', onListClick);
    document.addEventListener('keydown', onKey);
  }

  // Drawn whole and fitted, does the model read at the page's size?
  function wholeModelReads() {
    if (!wholeModelDrawable()) return false;
    state.wholeModel = true;
    render();
    return graph.zoom() >= readableZoom;
  }

  // -- Start-up ------------------------------------------------------------------------------------

  function findElements() {
    const byId = (id) => document.getElementById(id);
    return {
      search: byId('search'), searchForm: byId('search-form'), status: byId('status'), details: byId('details'),
      summary: byId('summary'), graph: byId('graph'), depth: byId('depth'), groupFilter: byId('group-filter'),
      dimensionFilter: byId('dimension-filter'), overview: byId('overview'), wholeModel: byId('whole-model'),
      zoomControls: byId('zoom-controls'), modelFile: byId('model-file'), zoomIn: byId('zoom-in'),
      zoomOut: byId('zoom-out'), fit: byId('fit'),
    };
  }

  function initialState(fontFamily) {
    return {
      selection: null,
      opensOnWholeModel: false,
      wholeModel: false,
      depth: Math.min(settings.depth === undefined ? deepest : settings.depth, deepest),
      hiddenDimensions: new Set(settings.dimensions ?
        index.dimensions.filter((dimension) => !settings.dimensions.includes(dimension)) : []),
      groupFilter: '',
      measure: textMeasure(fontFamily),
    };
  }

  function start() {
    settings = readJson('regioncat-settings');
    model = readJson('regioncat-model');
    window.regioncatModel = model;
    index = indexModel();
    dom = findElements();
    const fontFamily = getComputedStyle(document.documentElement).fontFamily;
    state = initialState(fontFamily);
    graph = createGraph(fontFamily);
    window.regioncatGraph = graph;
    wireControls();
    dom.modelFile.textContent = model.file;
    document.querySelector('h1').title = model.file;
    document.title = model.file + ' · regioncat explorer';
    buildSummary();
    state.opensOnWholeModel = wholeModelReads();
    if (settings.region !== undefined && index.regions.has(settings.region)) {
      selectRegions([settings.region], 'settings');
    } else {
      showOverview();
    }
    performance.mark('regioncat-ready');
  }

  start();
})();
