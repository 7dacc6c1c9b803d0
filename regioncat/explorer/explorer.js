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
  const suggestedAtMost = 12;
  // Three steps reach from a volume down to points and from a point up to volumes.
  const deepest = 3;
  // The page opens on the whole model up to this many regions (Gmsh's tutorials t13, 36 regions, and
  // t4, 47, open whole); larger models are drawn whole on request.
  const opensWholeAtMost = 50;
  // A larger model with this many volumes or more, up to --max-nodes of them (the tutorial t5, 6;
  // the 768-entity assembly, 18; a 4 × 4 × 4 fragmented grid, 64), opens on its volumes linked by
  // the surfaces they share; one with fewer (t2, 2) or more opens on the summary.
  const opensOnVolumesFrom = 3;
  const zoomStep = 1.25;
  // Labels: font sizes in px, the width a name's lines wrap at (at the largest size), the widest node;
  // on screen, the size below which a label is hidden, which the opening zoom never goes below, and
  // the size a small drawing is enlarged to at most.
  const labelFont = {largest: 10, smallest: 8, lineHeight: 1.2, nameWidth: 150, widestNode: 240,
    readableOnScreen: 9, largestOnScreen: 15};
  // The layout's gaps in px: between nodes of a layer, between layers, between an edge and a node,
  // between edges, between blocks that share no edge.
  const layoutGaps = {node: 24, layer: 64, edgeNode: 14, edge: 8, component: 48};
  // A layout that takes longer is stopped: the drawing asked for is too large to read anyway.
  const layoutBudgetSeconds = 60;
  // Up to this many regions the layout tries harder to cross fewer edges (t5 whole, 185 regions,
  // takes 1 s); above, a tenth of the tries.
  const thoroughAtMost = 300;
  // Up to this many, harder still: three times the tries cost little there (spheres fragmenting a
  // box, 54 regions: 84 crossing pairs instead of 92, in 20 ms more).
  const triedHardestAtMost = 100;
  const elementsPerSlice = 1000;
  // The minimap draws the drawing again at most this often while it changes.
  const minimapRedrawMs = 400;
  // The graph's keys act on what is drawn; the summary has nothing to zoom.
  const graphKeys = {
    '+': () => zoomBy(zoomStep),
    '=': () => zoomBy(zoomStep),
    '-': () => zoomBy(1 / zoomStep),
    '0': () => fitGraph(),
    'ArrowDown': () => stepTo('down'),
    'ArrowUp': () => stepTo('up'),
    'ArrowLeft': () => stepTo('left'),
    'ArrowRight': () => stepTo('right'),
  };

  let settings;
  let model;
  let index;
  let dom;
  let graph;
  let state;
  // The hooks of diff mode (diff.js), or null for one model.
  let diffMode = null;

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

  function pairsText(count) {
    return count === 0 ? 'no two that share a surface'
      : count.toLocaleString('en') + (count === 1 ? ' pair' : ' pairs') + ' linked by the surfaces they share';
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
    return kindAndTag(region) + (region.entityName ? ' "' + region.entityName + '"' : '') +
      (diffMode ? diffMode.titleWord(region.id) : '');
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

  // Two volumes are linked when a surface bounds both: for each pair, the surfaces they share, keyed
  // "lower id>higher id", so that the layout's edges point one way and form no cycle.
  function sharedSurfaces(volumeIds) {
    const volumes = new Set(volumeIds);
    const shared = new Map();
    for (const id of volumeIds) {
      for (const bounding of region(id).boundingRegions) {
        if (region(bounding).dimension !== 2) continue;
        for (const other of region(bounding).boundedRegions) {
          if (other <= id || !volumes.has(other)) continue;
          addTo(shared, id + '>' + other, bounding);
        }
      }
    }
    return shared;
  }

  function volumeIds() {
    return model.regions.filter((shown) => shown.dimension === 3).map((shown) => shown.id);
  }

  function shownByFilters(shown) {
    if (state.hiddenDimensions.has(shown.dimension)) return false;
    if (diffMode && diffMode.hides(shown)) return false;
    return !state.groupFilter ||
      shown.physicalGroups.some((group) => group.dimension + ':' + group.tag === state.groupFilter);
  }

  // One region as the labels and the details write it: an id ("47", "#47"), dim:tag ("3:7") or a
  // kind and tag ("surface 2"); undefined when the text is none of these.
  function findOne(text) {
    const id = /^#?(-?\d+)$/.exec(text);
    if (id) return index.regions.has(Number(id[1])) ? {id: Number(id[1])} : {problem: 'No region ' + id[1] + '.'};
    const dimensionTag = /^(\d+)\s*:\s*(-?\d+)$/.exec(text);
    const kindTag = /^(point|curve|surface|volume)\s+(-?\d+)$/i.exec(text);
    if (!dimensionTag && !kindTag) return undefined;
    const dimension = dimensionTag ? Number(dimensionTag[1]) : kinds.indexOf(kindTag[1].toLowerCase());
    const tag = Number((dimensionTag || kindTag)[2]);
    const found = index.byDimensionTag.get(dimension + ':' + tag);
    return found === undefined ? {problem: 'No ' + kindOf(dimension) + ' of tag ' + tag + '.'} : {id: found};
  }

  // Regions whose entity name holds the text, and groups whose name does, compared without case: whole
  // names first (an entity's, or the last part of a path; a group's), else any part of a name.
  function findNamed(key) {
    const named = index.byEntityName.get(key) || [];
    const namedGroups = index.groupsByName.get(key) || [];
    if (named.length || namedGroups.length) return {named, namedGroups};
    return {
      named: model.regions.filter((shown) => shown.entityName && shown.entityName.toLowerCase().includes(key))
        .map((shown) => shown.id),
      namedGroups: [...index.groups.values()].filter((group) => group.name && group.name.toLowerCase().includes(key)),
    };
  }

  // Ids and the labels' forms, several at once (apart by spaces or commas), or a name.
  function find(text) {
    const single = findOne(text);
    if (single) return single.problem ? single : {ids: [single.id]};
    const pieces = text.split(/[\s,]+/).filter(Boolean);
    const several = pieces.map(findOne);
    if (pieces.length > 1 && several.every(Boolean)) {
      const problems = several.filter((found) => found.problem);
      if (problems.length) return {problem: problems.map((found) => found.problem).join(' ')};
      return {ids: [...new Set(several.map((found) => found.id))]};
    }
    const {named, namedGroups} = findNamed(text.toLowerCase());
    if (named.length === 0 && namedGroups.length === 0) return {problem: 'Nothing is named "' + text + '".'};
    if (named.length === 0 && namedGroups.length === 1) return {ids: namedGroups[0].members, group: namedGroups[0]};
    const ids = new Set(named);
    for (const group of namedGroups) for (const id of group.members) ids.add(id);
    return {ids: [...ids].sort((a, b) => a - b)};
  }

  // Names that hold what is typed so far, entities' and groups', for the search box's suggestions.
  function suggestions(text) {
    const key = text.trim().toLowerCase();
    if (key.length < 2) return [];
    const names = new Set();
    for (const group of index.groups.values()) {
      if (group.name && group.name.toLowerCase().includes(key)) names.add(group.name);
    }
    for (const shown of model.regions) {
      if (names.size >= suggestedAtMost) break;
      if (shown.entityName && shown.entityName.toLowerCase().includes(key)) names.add(shown.entityName);
    }
    return [...names].slice(0, suggestedAtMost);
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

  function moreLines(more) {
    return [more.members.length.toLocaleString('en') + ' more ' +
      (more.members.length === 1 ? kindOf(more.dimension) : pluralKindOf(more.dimension)),
    'page ' + (more.page + 1) + ' of ' + more.pages + ': click for the next'];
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
        lines = shown.members ? moreLines(shown) : [kindAndTag(shown), '#' + shown.id];
        if (tail) lines.push(...wrappedName(tail, widthOf, labelFont.nameWidth * size / labelFont.largest));
        if (diffMode && !shown.members) lines = diffMode.labelLines(shown, lines);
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
          'color': '#fff', 'width': 'data(width)', 'height': 'data(height)', 'border-width': 0,
          'min-zoomed-font-size': labelFont.readableOnScreen}},
        ...palette.map((colour, dimension) => ({selector: 'node.dimension-' + dimension,
          style: {'background-color': colour, 'shape': shapes[dimension]}})),
        {selector: 'node.more', style: {'background-opacity': 0.55, 'border-width': 2, 'border-style': 'dashed',
          'border-color': cssProperty('--ink'), 'color': cssProperty('--ink')}},
        {selector: 'node.selected',
          style: {'border-width': 4, 'border-color': cssProperty('--ink'), 'font-weight': 'bold'}},
        {selector: 'edge', style: {'width': 1.2, 'line-color': cssProperty('--edge'), 'curve-style': 'straight'}},
        {selector: 'edge.routed', style: {'source-endpoint': 'data(sourceEndpoint)',
          'target-endpoint': 'data(targetEndpoint)'}},
        {selector: 'edge.bent', style: {'curve-style': 'segments', 'edge-distances': 'endpoints',
          'segment-weights': 'data(weights)', 'segment-distances': 'data(distances)'}},
        {selector: 'edge.shared', style: {'width': 'data(lineWidth)'}},
        {selector: 'edge.focused', style: {'line-color': cssProperty('--edge-selected')}},
        {selector: 'edge.focused[^surfaces]', style: {'width': 2.5}},
        ...(diffMode ? diffMode.graphStyle(cssProperty) : []),
        {selector: '.faded', style: {'opacity': 0.35}},
      ],
    });
    made.on('tap', 'node', (event) => {
      if (event.target.hasClass('more')) nextPage();
      else selectRegions([Number(event.target.data('region'))], 'graph');
    });
    // The canvas has no element per node: the graph's own title shows the node under the pointer.
    made.on('mouseover', 'node', (event) => {
      dom.graph.style.cursor = 'pointer';
      dom.graph.title = event.target.hasClass('more') ? event.target.data('label').replace('\n', ', ')
        : regionTitle(region(event.target.data('region')));
      focusOn(event.target);
    });
    const leave = () => {
      dom.graph.style.cursor = '';
      dom.graph.title = '';
      focusOn(made.nodes('.selected'));
    };
    made.on('mouseout', 'node', leave);
    made.on('mouseover', 'edge[surfaces]', (event) => {
      const [first, second] = event.target.id().split('>');
      const surfaces = event.target.data('surfaces');
      dom.graph.title = 'Volumes ' + first + ' and ' + second + ' share ' + countText(surfaces.length, 2) + ': ' +
        surfaces.slice(0, listedAtMost).join(', ');
    });
    made.on('mouseout', 'edge', () => { dom.graph.title = ''; });
    // The graph sees no mouseout when the pointer leaves it from a node.
    dom.graph.addEventListener('mouseleave', leave);
    return made;
  }

  // The layered layout runs in a worker of its own, made from the page's copy of the layout library,
  // so that a large drawing never holds the page. Layers are dimensions, from volumes at the top
  // down to points; within them the layout orders nodes to cross few edges, and routes an edge that
  // spans layers through the gaps it keeps free for it.
  function layoutRequest(drawn, labels, edges) {
    const top = Math.max(...drawn.map((shown) => shown.dimension));
    const thorough = drawn.length <= thoroughAtMost;
    return {
      id: 'root',
      layoutOptions: {
        'elk.algorithm': 'layered',
        'elk.direction': 'DOWN',
        'elk.edgeRouting': 'POLYLINE',
        'elk.partitioning.activate': 'true',
        // The partitions make the layers; above thoroughAtMost, ranking by longest paths keeps them
        // at a cost that grows slowly (2,081 regions of a box grid: 15 s, where the network simplex
        // passes a minute), and the order within layers is tried less hard.
        'elk.layered.layering.strategy': thorough ? 'NETWORK_SIMPLEX' : 'LONGEST_PATH',
        'elk.layered.thoroughness': String(drawn.length <= triedHardestAtMost ? 30 : thorough ? 10 : 1),
        'elk.spacing.nodeNode': String(layoutGaps.node),
        'elk.layered.spacing.nodeNodeBetweenLayers': String(layoutGaps.layer),
        'elk.spacing.edgeNode': String(layoutGaps.edgeNode),
        'elk.layered.spacing.edgeNodeBetweenLayers': String(layoutGaps.edgeNode),
        'elk.spacing.edgeEdge': String(layoutGaps.edge),
        'elk.spacing.componentComponent': String(layoutGaps.component),
        // Blocks that share no edge (an assembly's parts) are packed to the view's shape.
        'elk.aspectRatio': String(Math.max(dom.graph.clientWidth, 1) / Math.max(dom.graph.clientHeight, 1)),
      },
      children: drawn.map((shown) => {
        // Room for what diff mode draws around a node, so that no edge or node meets it.
        const room = diffMode && !shown.members ? 2 * diffMode.ringRoom(shown.id) : 0;
        return {id: String(shown.id), width: labels.get(shown.id).width + room,
          height: labels.get(shown.id).height + room,
          layoutOptions: {'elk.partitioning.partition': String(top - shown.dimension)}};
      }),
      edges: edges.map((edge) => ({id: edge.id, sources: [edge.source], targets: [edge.target]})),
    };
  }

  // A neighbourhood's edges, from each region to those that bound it.
  function boundingEdges(drawn) {
    const drawnIds = new Set(drawn.map((shown) => shown.id));
    const edges = [];
    // A region that a "more" node stands for links to it instead.
    const standIn = new Map();
    for (const shown of drawn) for (const member of shown.members || []) standIn.set(member, shown.id);
    const edgeIds = new Set();
    const link = (source, target) => {
      const id = source + '>' + target;
      if (edgeIds.has(id)) return;
      edgeIds.add(id);
      edges.push({id: id, source: String(source), target: String(target)});
    };
    for (const shown of drawn) {
      if (shown.members) continue;
      for (const bounding of shown.boundingRegions) {
        if (drawnIds.has(bounding)) link(shown.id, bounding);
        else if (standIn.has(bounding)) link(shown.id, standIn.get(bounding));
      }
      for (const bounded of shown.boundedRegions) if (standIn.has(bounded)) link(standIn.get(bounded), shown.id);
    }
    return edges;
  }

  // The volumes view's edges: one per pair of volumes drawn that share surfaces, which it holds.
  function sharedSurfaceEdges(drawn) {
    return [...sharedSurfaces(drawn.map((shown) => shown.id)).entries()].map(([id, surfaces]) => {
      const [source, target] = id.split('>');
      return {id: id, source: source, target: target, surfaces: surfaces};
    });
  }

  function stopLayout() {
    if (!state.layout) return;
    state.layout.stop();
    state.layout = null;
    dom.cancelLayout.hidden = true;
    delete dom.graph.dataset.layout;
  }

  // One layout at a time: a new drawing, Esc or the Cancel button ends the one running, and so does
  // the time budget. The status line counts the seconds meanwhile.
  function runLayout(request, placed) {
    stopLayout();
    const worker = new Worker(state.layoutWorkerUrl);
    const started = performance.now();
    const count = regionsText(request.children.length);
    const progress = () => say('Laying out ' + count + '… ' +
      Math.round((performance.now() - started) / 1000) + ' s (Esc cancels)');
    const ticker = setInterval(progress, 1000);
    const budget = setTimeout(() => {
      stopLayout();
      say('Laying out ' + count + ' took more than ' + layoutBudgetSeconds + ' s and was stopped: ' +
          'draw less (a smaller depth, the filters, or regioncat --max-nodes).', true);
    }, layoutBudgetSeconds * 1000);
    const job = {stop: () => { clearInterval(ticker); clearTimeout(budget); worker.terminate(); }};
    state.layout = job;
    dom.graph.dataset.layout = 'running';
    dom.cancelLayout.hidden = false;
    progress();
    worker.onmessage = (event) => {
      if (state.layout !== job || (event.data.id === 0 && !event.data.error)) return;
      stopLayout();
      if (event.data.error) say('The layout failed: ' + String(event.data.error.message || event.data.error), true);
      else placed(event.data.data);
    };
    // The worker knows no algorithm until one is registered; it answers each message in turn.
    worker.postMessage({id: 0, cmd: 'register', algorithms: ['layered']});
    worker.postMessage({id: 1, cmd: 'layout', graph: request});
  }

  function cancelLayout() {
    if (!state.layout) return;
    stopLayout();
    clearDrawing();
    say('Layout cancelled: nothing drawn. Draw less (a smaller depth or the filters), or search.', true);
  }

  // Cytoscape places each bend by its weight along the line between the edge's endpoints and its
  // distance from that line. Style values are read from text, which takes no exponent ("1e-15"):
  // rounded, they have none.
  function bendData(from, to, points) {
    const along = {x: to.x - from.x, y: to.y - from.y};
    const length = Math.hypot(along.x, along.y) || 1;
    const round = (value, scale) => Math.round(value * scale) / scale;
    return {
      weights: points.map((point) =>
        round(((point.x - from.x) * along.x + (point.y - from.y) * along.y) / (length * length), 10000)),
      distances: points.map((point) =>
        round(((point.y - from.y) * along.x - (point.x - from.x) * along.y) / length, 100)),
    };
  }

  // How far above and below its centre a node's outline is, at dx from the centre: ellipses for
  // points, hexagons with flat top and bottom for volumes, rectangles otherwise.
  function outlineHalfHeight(node, dx) {
    const across = Math.min(1, Math.abs(2 * dx / node.width));
    const half = node.height / 2;
    if (node.dimension === 0) return half * Math.sqrt(1 - across * across);
    if (node.dimension === 3) return across <= 0.5 ? half : half * 2 * (1 - across);
    return half;
  }

  // An edge's data as the layout routed it, from the bottom of its source's box to the top of its
  // target's; where a node's outline is inside its box, a short upright piece joins the two. The
  // route goes in as data, which the style maps: far faster than a style of each edge's own.
  function routedEdge(id, source, target, section) {
    const data = {id: id, source: String(source.id), target: String(target.id)};
    if (!section) return {group: 'edges', data: data};
    const start = section.startPoint;
    const end = section.endPoint;
    const from = {x: start.x, y: source.y + outlineHalfHeight(source, start.x - source.x)};
    const to = {x: end.x, y: target.y - outlineHalfHeight(target, end.x - target.x)};
    const points = [...(section.bendPoints || [])];
    if (start.y - from.y > 0.5) points.unshift(start);
    if (to.y - end.y > 0.5) points.push(end);
    const px = (value) => Math.round(value * 100) / 100 + 'px';
    data.sourceEndpoint = px(from.x - source.x) + ' ' + px(from.y - source.y);
    data.targetEndpoint = px(to.x - target.x) + ' ' + px(to.y - target.y);
    if (points.length === 0) return {group: 'edges', data: data, classes: 'routed'};
    Object.assign(data, bendData(from, to, points));
    return {group: 'edges', data: data, classes: 'routed bent'};
  }

  function draw(drawn, edges, selectedIds, done) {
    const labels = nodeLabels(drawn, state.measure);
    clearDrawing();
    const surfacesOf = new Map(edges.filter((edge) => edge.surfaces).map((edge) => [edge.id, edge.surfaces]));
    runLayout(layoutRequest(drawn, labels, edges), (laidOut) => {
      const places = new Map(laidOut.children.map((node) => [node.id, {id: node.id,
        x: node.x + node.width / 2, y: node.y + node.height / 2, width: node.width, height: node.height}]));
      const elements = drawn.map((shown) => {
        const label = labels.get(shown.id);
        const place = places.get(String(shown.id));
        place.dimension = shown.dimension;
        return {group: 'nodes', data: {id: String(shown.id), region: shown.id, dimension: shown.dimension,
          label: label.text, fontSize: label.size, width: label.width, height: label.height},
        position: {x: place.x, y: place.y},
        classes: 'dimension-' + shown.dimension + (selectedIds.has(shown.id) ? ' selected' : '') +
          (shown.members ? ' more' : '') + (diffMode && !shown.members ? diffMode.nodeClasses(shown.id) : '')};
      });
      for (const edge of laidOut.edges) {
        const [source, target] = edge.id.split('>');
        const routed = routedEdge(edge.id, places.get(source), places.get(target), edge.sections && edge.sections[0]);
        if (surfacesOf.has(edge.id)) {
          routed.data.surfaces = surfacesOf.get(edge.id);
          routed.data.lineWidth = sharedLineWidth(surfacesOf.get(edge.id).length);
          routed.classes = (routed.classes || '') + ' shared';
        }
        if (diffMode) routed.classes = ((routed.classes || '') + diffMode.edgeClasses(edge.id)).trim();
        elements.push(routed);
      }
      const selectedPlaces = drawn.filter((shown) => selectedIds.has(shown.id))
        .map((shown) => places.get(String(shown.id)));
      const box = boxAround(places.values());
      // The first row: no node of the next one starts within a layer's gap of the drawing's top.
      const firstRow = [...places.values()].filter((place) => place.y - place.height / 2 < box.y1 + layoutGaps.layer);
      state.drawing = {
        box: box,
        firstRowBox: boxAround(firstRow),
        smallestFont: Math.min(...[...labels.values()].map((label) => label.size)),
        selectedBox: selectedPlaces.length ? boxAround(selectedPlaces) : null,
        firstSelectedBox: selectedPlaces.length ? boxAround(selectedPlaces.slice(0, 1)) : null,
      };
      fitGraph();
      addInSlices(elements, () => {
        focusOn(graph.nodes('.selected'));
        followViewport();
        done();
      });
    });
  }

  // The graph draws what is added before the next slice goes in: the first drawing of thousands of
  // elements, all at once, would hold the page for a second.
  function addInSlices(elements, added) {
    let first = 0;
    let timer;
    const job = {stop: () => clearTimeout(timer)};
    const addSlice = () => {
      graph.add(elements.slice(first, first + elementsPerSlice));
      first += elementsPerSlice;
      if (first < elements.length) {
        timer = setTimeout(addSlice, 0);
        return;
      }
      stopLayout();
      added();
    };
    state.layout = job;
    dom.graph.dataset.layout = 'drawing';
    addSlice();
  }

  // A pair of volumes that share more surfaces is linked by a wider line: 1.5 px for one, 5 px from 16.
  function sharedLineWidth(count) {
    return Math.min(5, 1.5 + 0.875 * Math.log2(count));
  }

  // Hovering or selecting a node brings out it, its edges and its neighbours, and fades the rest:
  // the regions that the details list are the ones in front.
  function focusOn(nodes) {
    graph.batch(() => {
      graph.elements().removeClass('faded focused');
      if (nodes.empty()) return;
      const near = nodes.closedNeighborhood();
      graph.elements().difference(near).addClass('faded');
      nodes.connectedEdges().addClass('focused');
    });
  }

  // The box around some nodes' places, in the drawing's coordinates.
  function boxAround(places) {
    const box = {x1: Infinity, y1: Infinity, x2: -Infinity, y2: -Infinity};
    for (const place of places) {
      box.x1 = Math.min(box.x1, place.x - place.width / 2);
      box.x2 = Math.max(box.x2, place.x + place.width / 2);
      box.y1 = Math.min(box.y1, place.y - place.height / 2);
      box.y2 = Math.max(box.y2, place.y + place.height / 2);
    }
    return box;
  }

  // Fitted to the view, but never below the zoom at which the drawing's smallest labels read: a
  // larger drawing opens at that zoom centred on the selection (or its first node, when the
  // selection is larger than the view; or on the drawing's first row), and the rest is a pan away. The
  // boxes come from the layout: measuring thousands of labels again would hold the page.
  function fitGraph() {
    graph.resize();
    const drawing = state.drawing;
    if (!drawing) return;
    const margin = 44;
    const view = {width: dom.graph.clientWidth, height: dom.graph.clientHeight};
    const fittedTo = (box) => Math.min(Math.max(view.width - 2 * margin, 1) / Math.max(box.x2 - box.x1, 1),
      Math.max(view.height - 2 * margin, 1) / Math.max(box.y2 - box.y1, 1));
    const fitted = fittedTo(drawing.box);
    const zoom = Math.min(Math.max(fitted, labelFont.readableOnScreen / drawing.smallestFont),
      labelFont.largestOnScreen / drawing.smallestFont);
    const centreOn = (box) => ({x: view.width / 2 - zoom * (box.x1 + box.x2) / 2,
      y: view.height / 2 - zoom * (box.y1 + box.y2) / 2});
    let pan;
    if (zoom <= fitted) pan = centreOn(drawing.box);
    else if (drawing.selectedBox && fittedTo(drawing.selectedBox) >= zoom) pan = centreOn(drawing.selectedBox);
    else if (drawing.firstSelectedBox) pan = centreOn(drawing.firstSelectedBox);
    else {
      // Nothing selected: the first row, centred when it fits the view, else from its left.
      const row = drawing.firstRowBox;
      const rowFits = zoom * (row.x2 - row.x1) <= view.width - 2 * margin;
      pan = {x: rowFits ? centreOn(row).x : margin - zoom * row.x1, y: Infinity};
    }
    // No empty band above the drawing's top while the rest of it is below the view.
    pan.y = Math.min(pan.y, margin - zoom * drawing.box.y1);
    graph.viewport({zoom: zoom, pan: pan});
  }

  function clearDrawing() {
    graph.elements().remove();
    state.drawing = null;
    followViewport();
  }

  // The minimap shows where the view is on a drawing larger than the view, and moves the view when
  // dragged; it is made anew for each drawing, since it measures the drawing once.
  function followViewport() {
    // A drawing being added is measured once it is all there.
    if (dom.graph.dataset.layout) return;
    const extent = graph.extent();
    const box = state.drawing && state.drawing.box;
    const larger = Boolean(box) &&
      (box.x1 < extent.x1 || box.x2 > extent.x2 || box.y1 < extent.y1 || box.y2 > extent.y2);
    if (larger && state.minimap && state.minimap.drawing === state.drawing) return;
    if (state.minimap) {
      state.minimap.navigator.destroy();
      state.minimap = null;
    }
    dom.minimap.hidden = !larger;
    if (larger) {
      state.minimap = {drawing: state.drawing, navigator: graph.navigator({container: '#minimap',
        removeCustomContainer: false, rerenderDelay: minimapRedrawMs})};
    }
  }

  function savedName(extension) {
    return model.file.replace(/^.*[\\/]/, '').replace(/\.[^.]*$/, '') + extension;
  }

  // The whole drawing as a picture, at twice the drawing's size, saved under the model's name.
  function exportPng() {
    element('a', {href: graph.png({full: true, scale: 2, bg: '#ffffff'}), download: savedName('.png')}).click();
  }

  // The whole drawing as an SVG picture: the edges as drawn, then each node's shape and label, in the
  // graph's own coordinates and colours; a node's group holds its region's id.
  function exportSvg() {
    const svgNamespace = 'http://www.w3.org/2000/svg';
    const make = (tag, attributes, children) => {
      const made = document.createElementNS(svgNamespace, tag);
      for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, String(value));
      for (const child of children || []) made.append(child);
      return made;
    };
    const margin = 20;
    const box = graph.elements().boundingBox();
    const picture = make('svg', {xmlns: svgNamespace, width: Math.ceil(box.w + 2 * margin),
      height: Math.ceil(box.h + 2 * margin),
      viewBox: [box.x1 - margin, box.y1 - margin, box.w + 2 * margin, box.h + 2 * margin].join(' ')});
    picture.append(make('rect', {x: box.x1 - margin, y: box.y1 - margin, width: box.w + 2 * margin,
      height: box.h + 2 * margin, fill: '#ffffff'}));
    const edges = make('g', {'class': 'edges', 'fill': 'none'});
    graph.edges().forEach((edge) => {
      const points = [edge.sourceEndpoint(), ...(edge.segmentPoints() || []), edge.targetEndpoint()];
      edges.append(make('polyline', {'points': points.map((point) => point.x + ',' + point.y).join(' '),
        'stroke': edge.style('line-color'), 'stroke-width': edge.numericStyle('width'),
        'stroke-dasharray': edge.style('line-style') === 'dashed' ? '6 4' : 'none',
        'data-source': edge.source().id(), 'data-target': edge.target().id()}));
    });
    picture.append(edges);
    graph.nodes().forEach((node) => {
      const {x, y} = node.position();
      const width = node.width();
      const height = node.height();
      const paint = {'fill': node.style('background-color'), 'fill-opacity': node.numericStyle('background-opacity')};
      // Diff mode's rings, on the shape's outline.
      if (node.numericStyle('outline-width') > 0) {
        Object.assign(paint, {'stroke': node.style('outline-color'), 'stroke-width': node.numericStyle('outline-width'),
          'stroke-dasharray': node.style('outline-style') === 'dashed' ? '6 3' : 'none'});
      }
      const shapes = [
        () => make('ellipse', {cx: x, cy: y, rx: width / 2, ry: height / 2}),
        () => make('rect', {x: x - width / 2, y: y - height / 2, width: width, height: height, rx: 6}),
        () => make('rect', {x: x - width / 2, y: y - height / 2, width: width, height: height}),
        () => make('polygon', {points: [[-0.5, -0.5], [0.5, -0.5], [1, 0], [0.5, 0.5], [-0.5, 0.5], [-1, 0]]
          .map(([dx, dy]) => (x + dx * width / 2) + ',' + (y + dy * height)).join(' ')}),
      ];
      const shape = (shapes[node.data('dimension')] || shapes[2])();
      for (const [name, value] of Object.entries(paint)) shape.setAttribute(name, String(value));
      const lines = String(node.data('label')).split('\n');
      const size = node.data('fontSize');
      const firstLine = y - (lines.length - 1) * size * labelFont.lineHeight / 2;
      const text = make('text', {'x': x, 'text-anchor': 'middle', 'dominant-baseline': 'central',
        'font-family': node.style('font-family'), 'font-size': size, 'fill': node.style('color')},
      lines.map((line, number) =>
        make('tspan', {x: x, y: firstLine + number * size * labelFont.lineHeight}, [line])));
      const group = make('g', {'class': 'node'}, [shape, text]);
      group.dataset.region = String(node.data('region'));
      picture.append(group);
    });
    const text = '<?xml version="1.0" encoding="UTF-8"?>\n' + new XMLSerializer().serializeToString(picture);
    element('a', {href: 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(text),
      download: savedName('.svg')}).click();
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

  // In diff mode the changes-only filter decides what the whole model is.
  function wholeModelIds() {
    const ids = model.regions.map((shown) => shown.id);
    return diffMode ? ids.filter((id) => !diffMode.hides(region(id))) : ids;
  }

  function wholeModelDrawable() {
    return wholeModelIds().length <= settings.maxNodes;
  }

  function volumesDrawable() {
    const volumes = model.counts[3] || 0;
    return volumes >= opensOnVolumesFrom && volumes <= settings.maxNodes;
  }

  // How the page opens, decided by the counts alone: the whole model when it is small, else the
  // volumes when there are several to link, else the summary.
  function firstView() {
    // A diff opens on its changes whenever they can be drawn.
    if (diffMode) return diffMode.differs && wholeModelDrawable() ? 'whole' : 'summary';
    if (wholeModelDrawable() && model.regions.length <= opensWholeAtMost) return 'whole';
    return volumesDrawable() ? 'volumes' : 'summary';
  }

  // What is drawn: the selection's neighbourhood level by level while it fits, the whole model when
  // asked for, or nothing (null) for the summary.
  function drawnIds() {
    if (state.selection) {
      const ids = [];
      const levels = neighbourhoodLevels(state.selection.ids, state.depth);
      for (const [depth, level] of levels.entries()) {
        if (ids.length + level.length > settings.maxNodes) {
          if (ids.length === 0) return {ids: null, truncated: true};
          return Object.assign(pagedLevel(ids, level), {truncated: true, depth: depth - 1});
        }
        ids.push(...level);
      }
      return {ids: ids, truncated: false, depth: levels.length - 1};
    }
    if (state.view === 'whole') return {ids: wholeModelDrawable() ? wholeModelIds() : null, truncated: false};
    if (state.view === 'volumes') return {ids: volumeIds(), truncated: false};
    return {ids: null, truncated: false};
  }

  // A level too large to draw whole is drawn a page at a time: as many of its regions as the limit
  // leaves room for, and for the rest one node per dimension that counts them and turns the page.
  function pagedLevel(ids, level) {
    const room = Math.max(1, settings.maxNodes - ids.length - new Set(level.map((id) => region(id).dimension)).size);
    const pages = Math.ceil(level.length / room);
    const page = state.page % pages;
    const shownPart = level.slice(page * room, (page + 1) * room);
    const shownSet = new Set(shownPart);
    return {ids: ids.concat(shownPart), paged: {page: page, pages: pages, room: room,
      rest: level.filter((id) => !shownSet.has(id))}};
  }

  // The nodes that stand for the rest of a paged level, with the regions they stand for.
  function restNodes(paged) {
    const byDimension = new Map();
    for (const id of paged.rest) if (shownByFilters(region(id))) addTo(byDimension, region(id).dimension, id);
    return [...byDimension.entries()].map(([dimension, members]) => ({id: 'more' + dimension, dimension: dimension,
      members: members, page: paged.page, pages: paged.pages}));
  }

  function render() {
    const {ids, truncated, depth, paged} = drawnIds();
    const showSummary = ids === null;
    dom.summary.hidden = !showSummary;
    dom.zoomControls.hidden = showSummary;
    stopLayout();
    if (showSummary) {
      clearDrawing();
      if (state.selection) {
        say(regionsText(state.selection.ids.length) + ' selected: more than the ' + settings.maxNodes +
            ' drawn at once (regioncat --max-nodes); pick one in the details', true);
      } else {
        const views = [volumesDrawable() ? 'the volumes (V)' : '', wholeModelDrawable() ? 'the whole model (W)' : '']
          .filter(Boolean);
        say(regionsText(model.regions.length) + '. Search, pick a region in the summary' +
            (views.length ? ', or show ' + views.join(' or ') + '.' : '.'));
      }
      return;
    }
    const drawn = ids.map(region).filter(shownByFilters);
    const hidden = ids.length - drawn.length;
    const rest = paged ? restNodes(paged) : [];
    const volumesView = !state.selection && state.view === 'volumes';
    const edges = volumesView ? sharedSurfaceEdges(drawn) : boundingEdges(drawn.concat(rest));
    const wholeTitle = diffMode ? diffMode.wholeTitle() : 'Whole model';
    let text = state.selection ? state.selection.title + ': ' : volumesView ? 'Volumes: ' : wholeTitle + ': ';
    text += volumesView
      ? countText(drawn.length, 3) + ', ' + pairsText(edges.length) + ' (click one for its neighbourhood)'
      : regionsText(drawn.length) + ' drawn';
    if (hidden > 0) text += ', ' + hidden.toLocaleString('en') + ' hidden by the filters';
    if (truncated) {
      text += '; depth ' + depth + ' of ' + state.depth + ' whole: the next level would pass ' + settings.maxNodes +
        ' regions (regioncat --max-nodes)';
    }
    if (paged) {
      text += ', drawn ' + paged.room + ' at a time: page ' + (paged.page + 1) + ' of ' + paged.pages +
        ' (click a "more" node for the next)';
    }
    if (drawn.length === 0) {
      clearDrawing();
      say(text);
      return;
    }
    draw(drawn.concat(rest), edges, new Set(state.selection ? state.selection.ids : []), () => say(text));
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
    if (diffMode) dom.details.querySelector('h2').after(...diffMode.regionDetails(shown));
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

  // The drawing's key, which stays whatever is selected: each dimension's colour and count.
  function buildLegend() {
    dom.legend.replaceChildren(...index.dimensions.map((dimension) =>
      element('li',
        {className: 'swatch-' + dimension, textContent: ' ' + countText(model.counts[dimension], dimension) + ' '})));
    if (diffMode) dom.legend.append(...diffMode.legendItems());
  }

  function showOverviewDetails() {
    dom.details.replaceChildren(
      element('h2', {tabIndex: -1, textContent: 'No region selected'}),
      element('p', {textContent: 'Search above, or click a region in the graph or in the summary' +
        '. A region\'s neighbourhood shows the regions that bound it, down to points, and the regions it bounds, ' +
        'up to volumes, as deep as the depth asks.' + (index.idsFromTags ? ' Ids are 4 × tag + dimension.' : '')}));
    if (diffMode) dom.details.append(...diffMode.overviewDetails());
  }

  function showVolumesDetails() {
    const volumes = volumeIds();
    const shared = sharedSurfaces(volumes);
    const linked = new Set([...shared.keys()].flatMap((pair) => pair.split('>').map(Number)));
    dom.details.replaceChildren(
      element('h2', {tabIndex: -1, textContent: 'Volumes and the surfaces they share'}),
      element('p', {textContent: 'Two volumes are linked when a surface bounds both; the more surfaces they ' +
        'share, the wider the line, and hovering a line names them. Click a volume for its neighbourhood; ' +
        'Esc or Back comes back here.'}),
      definitionList([
        ['volumes', volumes.length.toLocaleString('en')],
        ['pairs linked', shared.size.toLocaleString('en')],
        ['sharing none', (volumes.length - linked.size).toLocaleString('en')],
      ]),
      element('h3', {textContent: 'Volumes (' + volumes.length + ')'}),
      idList(volumes, 'volumes'));
  }

  function showDetails() {
    const selection = state.selection;
    if (!selection && state.view === 'volumes') showVolumesDetails();
    else if (!selection) showOverviewDetails();
    else if (selection.ids.length === 1 && !selection.group) showRegionDetails(region(selection.ids[0]));
    else showSelectionDetails(selection);
  }

  function nextPage() {
    state.page++;
    render();
  }

  // The address holds the selection, so that a link opens the same view and Back returns to the
  // previous one.
  function addressOf(ids, group) {
    if (group) return '#group=' + group.key;
    return '#region=' + ids.join(',');
  }

  function remember(address) {
    if (location.hash !== address && !(address === '#' && location.hash === '')) {
      history.pushState(null, '', address);
    }
  }

  // The view an address names: true when it names one.
  function showAddress() {
    const view = /^#view=(volumes|whole|summary)$/.exec(location.hash);
    if (view) return showView(view[1], true);
    const group = /^#group=(\d+:-?\d+)$/.exec(location.hash);
    const regions = /^#region=(-?\d+(?:,-?\d+)*)$/.exec(location.hash);
    if (group && index.groups.has(group[1])) {
      selectRegions(index.groups.get(group[1]).members, 'address', index.groups.get(group[1]));
      return true;
    }
    const ids = regions ? regions[1].split(',').map(Number) : [];
    if (ids.length === 0 || !ids.every((id) => index.regions.has(id))) return false;
    selectRegions(ids, 'address');
    return true;
  }

  function selectRegions(ids, from, group, query) {
    if (from !== 'address') remember(addressOf(ids, group));
    const title = group ? 'Group ' + groupTitle(group)
      : ids.length === 1 ? 'Region ' + ids[0] + ', ' + regionTitle(region(ids[0]))
      : query ? regionsText(ids.length) + ' found by "' + query + '"' : regionsText(ids.length);
    state.selection = {ids: ids, title: title, group: group || null};
    state.page = 0;
    showDetails();
    render();
    if (from === 'details') dom.details.querySelector('h2').focus();
    // Keys act on the drawing again once a search has picked what it shows.
    if (from === 'search') dom.graph.focus();
  }

  // A view of the whole model: 'whole', 'volumes' or 'summary'; false when it cannot be drawn, which
  // the status line then says.
  function showView(view, fromAddress) {
    if (view === 'whole' && !wholeModelDrawable()) {
      say(regionsText(model.regions.length) + ': more than the ' + settings.maxNodes +
          ' drawn at once (regioncat --max-nodes). Search, or pick a region in the summary.', true);
      return false;
    }
    if (view === 'volumes' && !volumesDrawable()) {
      say(countText(model.counts[3] || 0, 3) + ': the volumes view links ' + opensOnVolumesFrom + ' to ' +
          settings.maxNodes + ' volumes (regioncat --max-nodes). Search, or pick a region in the summary.', true);
      return false;
    }
    if (fromAddress !== true) remember(view === state.firstView ? '#' : '#view=' + view);
    state.selection = null;
    state.view = view;
    showDetails();
    render();
    return true;
  }

  // Back to how the page opened.
  function showOverview(fromAddress) {
    showView(state.firstView, fromAddress);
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

  function onSearchInput() {
    dom.suggestions.replaceChildren(...suggestions(dom.search.value).map((name) => element('option', {value: name})));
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

  // On the summary nothing is drawn to filter: the group chosen is selected, and drawn.
  function onGroupFilter() {
    state.groupFilter = dom.groupFilter.value;
    const group = index.groups.get(state.groupFilter);
    if (group && !dom.summary.hidden && !state.selection) selectRegions(group.members, 'filter', group);
    else render();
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

  // From the one region selected to a drawn neighbour: down to a region that bounds it, up to one it
  // bounds (the nearest across), or across to the next region of its layer.
  function stepTo(direction) {
    const selected = graph.nodes('.selected');
    if (selected.length !== 1 || selected.hasClass('more')) return;
    const from = selected.position();
    const shown = region(selected.data('region'));
    const drawnNode = (id) => graph.getElementById(String(id));
    let candidates;
    if (direction === 'down' || direction === 'up') {
      candidates = (direction === 'down' ? shown.boundingRegions : shown.boundedRegions).map(drawnNode)
        .filter((node) => node.nonempty());
    } else {
      const sign = direction === 'right' ? 1 : -1;
      candidates = graph.nodes().filter((node) => !node.hasClass('more') &&
        node.data('dimension') === shown.dimension && sign * (node.position('x') - from.x) > 0).toArray();
    }
    if (candidates.length === 0) return;
    const nearest = candidates.reduce((best, node) =>
      (Math.abs(node.position('x') - from.x) < Math.abs(best.position('x') - from.x) ? node : best));
    selectRegions([nearest.data('region')], 'keys');
  }

  function onKey(event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.key === 'Escape') {
      if (!dom.help.hidden) dom.help.hidden = true;
      else if (state.layout) cancelLayout();
      else if ((state.selection || state.view !== state.firstView) &&
        !(event.target === dom.search && dom.search.value)) showOverview();
      return;
    }
    if (typingIn(event.target)) return;
    if (event.key === '/') {
      event.preventDefault();
      dom.search.focus();
      dom.search.select();
    } else if (event.key === '?') {
      dom.help.hidden = !dom.help.hidden;
    } else if (event.key === 'w' || event.key === 'W') {
      showView('whole');
    } else if (event.key === 'v' || event.key === 'V') {
      showView('volumes');
    } else if (event.key === 's' || event.key === 'S') {
      showView('summary');
    } else if (graphKeys[event.key] && !dom.zoomControls.hidden) {
      event.preventDefault();
      graphKeys[event.key]();
    }
  }

  function wireControls() {
    dom.searchForm.addEventListener('submit', onSearch);
    dom.search.addEventListener('input', onSearchInput);
    buildDimensionFilter();
    dom.dimensionFilter.addEventListener('change', onDimensionFilter);
    buildGroupFilter();
    dom.groupFilter.addEventListener('change', onGroupFilter);
    dom.depth.value = String(state.depth);
    dom.depth.addEventListener('change', () => { state.depth = Number(dom.depth.value); render(); });
    dom.overview.addEventListener('click', showOverview);
    dom.wholeModel.addEventListener('click', () => showView('whole'));
    dom.wholeModel.disabled = !wholeModelDrawable();
    if (dom.wholeModel.disabled) {
      dom.wholeModel.title = 'More than the ' + settings.maxNodes + ' regions drawn at once (regioncat --max-nodes)';
    }
    dom.volumes.addEventListener('click', () => showView('volumes'));
    dom.volumes.disabled = !volumesDrawable();
    if (dom.volumes.disabled) {
      dom.volumes.title = 'Fewer than ' + opensOnVolumesFrom + ' volumes, or more than the ' + settings.maxNodes +
        ' drawn at once (regioncat --max-nodes)';
    }
    dom.showSummary.addEventListener('click', () => showView('summary'));
    dom.zoomIn.addEventListener('click', () => zoomBy(zoomStep));
    dom.zoomOut.addEventListener('click', () => zoomBy(1 / zoomStep));
    dom.fit.addEventListener('click', fitGraph);
    dom.cancelLayout.addEventListener('click', cancelLayout);
    dom.exportPng.addEventListener('click', exportPng);
    dom.exportSvg.addEventListener('click', exportSvg);
    graph.on('viewport', followViewport);
    dom.closeHelp.addEventListener('click', () => { dom.help.hidden = true; });
    window.addEventListener('resize', () => { if (!dom.zoomControls.hidden) fitGraph(); });
    // The header grows when the status line wraps: the graph's canvas follows its box, or it would
    // pass the window's bottom and scroll the page.
    new ResizeObserver(() => graph.resize()).observe(dom.graph);
    dom.details.addEventListener('click', onListClick);
    dom.summary.addEventListener('click', onListClick);
    document.addEventListener('keydown', onKey);
  }

  // -- Start-up ------------------------------------------------------------------------------------

  function findElements() {
    const byId = (id) => document.getElementById(id);
    return {
      search: byId('search'), searchForm: byId('search-form'), status: byId('status'), details: byId('details'),
      summary: byId('summary'), graph: byId('graph'), depth: byId('depth'), groupFilter: byId('group-filter'),
      dimensionFilter: byId('dimension-filter'), overview: byId('overview'), wholeModel: byId('whole-model'),
      volumes: byId('volumes'), showSummary: byId('show-summary'),
      zoomControls: byId('zoom-controls'), modelFile: byId('model-file'), zoomIn: byId('zoom-in'),
      zoomOut: byId('zoom-out'), fit: byId('fit'), cancelLayout: byId('cancel-layout'), legend: byId('legend'),
      exportPng: byId('export-png'), exportSvg: byId('export-svg'), minimap: byId('minimap'), help: byId('help'),
      closeHelp: byId('close-help'),
      suggestions: byId('search-suggestions'),
    };
  }

  function initialState(fontFamily) {
    return {
      selection: null,
      firstView: 'summary',
      view: 'summary',
      depth: Math.min(settings.depth === undefined ? deepest : settings.depth, deepest),
      hiddenDimensions: new Set(settings.dimensions ?
        index.dimensions.filter((dimension) => !settings.dimensions.includes(dimension)) : []),
      groupFilter: '',
      measure: textMeasure(fontFamily),
      layout: null,
      drawing: null,
      minimap: null,
      page: 0,
      layoutWorkerUrl: URL.createObjectURL(
        new Blob([document.getElementById('layout-worker').textContent], {type: 'text/javascript'})),
    };
  }

  function start() {
    settings = readJson('regioncat-settings');
    model = readJson('regioncat-model');
    window.regioncatModel = model;
    index = indexModel();
    dom = findElements();
    const diffData = readJson('regioncat-diff');
    if (diffData) {
      diffMode = regioncatDiffMode(diffData, {region, element, regionTitle, pluralKindOf, render, idList,
        maxNodes: settings.maxNodes,
        isSelected: (id) => Boolean(state.selection && state.selection.ids.includes(id))});
      dom.overview.before(diffMode.controls());
    }
    const fontFamily = getComputedStyle(document.documentElement).fontFamily;
    state = initialState(fontFamily);
    graph = createGraph(fontFamily);
    window.regioncatGraph = graph;
    wireControls();
    dom.modelFile.textContent = model.file;
    document.querySelector('h1').title = model.file;
    document.title = model.file + ' · regioncat explorer';
    buildSummary();
    buildLegend();
    state.firstView = firstView();
    if (showAddress()) {
      // The address's view comes first: it is the link followed.
    } else if (settings.region !== undefined && index.regions.has(settings.region)) {
      selectRegions([settings.region], 'settings');
    } else {
      showOverview(true);
    }
    window.addEventListener('popstate', () => { if (!showAddress()) showOverview(true); });
    performance.mark('regioncat-ready');
  }

  start();
})();
