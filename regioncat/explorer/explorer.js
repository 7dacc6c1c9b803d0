// The explorer page's behaviour: reads the model's JSON document (window.regioncatModel), answers the
// search, and draws a selection's neighbourhood, or the whole model when it is small, in layers by
// dimension. Model text reaches the page only as text nodes, never as markup.
(function () {
  'use strict';

  const kinds = ['point', 'curve', 'surface', 'volume'];
  const kindsPlural = ['points', 'curves', 'surfaces', 'volumes'];
  // Lists of ids and of groups stop there: beyond it a list is no help.
  const listedAtMost = 1000;
  const largestShown = 10;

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

  function readJson(elementId) {
    return JSON.parse(document.getElementById(elementId).textContent);
  }

  function element(tag, properties, children) {
    const made = document.createElement(tag);
    Object.assign(made, properties || {});
    for (const child of children || []) made.append(child);
    return made;
  }

  const settings = readJson('regioncat-settings');
  const model = readJson('regioncat-model');
  window.regioncatModel = model;

  const regions = new Map();
  const byDimensionTag = new Map();
  const byEntityName = new Map();
  const groups = new Map();
  for (const region of model.regions) {
    regions.set(region.id, region);
    byDimensionTag.set(region.dimension + ':' + region.tag, region.id);
    if (region.entityName) {
      const name = region.entityName.toLowerCase();
      // A CAD file's names are paths: the last part finds an entity too.
      const last = name.slice(name.lastIndexOf('/') + 1);
      for (const key of new Set([name, last])) {
        if (!byEntityName.has(key)) byEntityName.set(key, []);
        byEntityName.get(key).push(region.id);
      }
    }
    for (const group of region.physicalGroups) {
      const key = group.dimension + ':' + group.tag;
      if (!groups.has(key)) groups.set(key, {key: key, dimension: group.dimension, tag: group.tag, name: group.name, members: []});
      groups.get(key).members.push(region.id);
    }
  }
  const groupsByName = new Map();
  for (const group of groups.values()) {
    if (!group.name) continue;
    const key = group.name.toLowerCase();
    if (!groupsByName.has(key)) groupsByName.set(key, []);
    groupsByName.get(key).push(group);
  }
  const dimensions = [...new Set(model.regions.map((region) => region.dimension))].sort((a, b) => a - b);
  const wholeModelDrawn = model.regions.length <= settings.maxNodes;

  // Three steps reach from a volume down to points and from a point up to volumes.
  const deepest = 3;
  const state = {
    selection: null,
    depth: Math.min(settings.depth === undefined ? deepest : settings.depth, deepest),
    hiddenDimensions: new Set(settings.dimensions ? dimensions.filter((dimension) => !settings.dimensions.includes(dimension)) : []),
    groupFilter: '',
  };

  const search = document.getElementById('search');
  const status = document.getElementById('status');
  const details = document.getElementById('details');
  const summary = document.getElementById('summary');
  const graphElement = document.getElementById('graph');
  const depthControl = document.getElementById('depth');
  const groupFilter = document.getElementById('group-filter');

  function groupTitle(group) {
    return (group.name ? '"' + group.name + '"' : 'unnamed') + ' (' + kindOf(group.dimension) + ' group ' + group.tag + ')';
  }

  function regionTitle(region) {
    return kindOf(region.dimension) + ' ' + region.tag + (region.entityName ? ' "' + region.entityName + '"' : '');
  }

  function say(text, problem) {
    status.textContent = text;
    status.classList.toggle('problem', Boolean(problem));
  }

  // -- The graph ---------------------------------------------------------------------------------

  const graph = cytoscape({
    container: graphElement,
    minZoom: 0.05,
    maxZoom: 2,
    boxSelectionEnabled: false,
    autounselectify: true,
    style: [
      {selector: 'node[label]', style: {
        'label': 'data(label)', 'text-wrap': 'wrap', 'text-valign': 'center', 'text-halign': 'center',
        'font-size': 10, 'color': '#fff', 'width': 'data(width)', 'height': 36, 'border-width': 0}},
      {selector: 'node.dimension-0', style: {'background-color': '#b35806', 'shape': 'ellipse'}},
      {selector: 'node.dimension-1', style: {'background-color': '#1f78b4', 'shape': 'round-rectangle'}},
      {selector: 'node.dimension-2', style: {'background-color': '#238b45', 'shape': 'rectangle'}},
      {selector: 'node.dimension-3', style: {'background-color': '#6a3d9a', 'shape': 'round-hexagon', 'height': 44}},
      {selector: 'node.selected', style: {'border-width': 4, 'border-color': '#111', 'font-weight': 'bold'}},
      {selector: 'edge', style: {'width': 1.2, 'line-color': '#9a9a9a', 'curve-style': 'straight'}},
      {selector: 'edge.touches-selection', style: {'width': 2, 'line-color': '#444'}},
      {selector: '.anchor', style: {'opacity': 0, 'events': 'no', 'width': 1, 'height': 1}},
    ],
  });
  window.regioncatGraph = graph;
  graph.on('tap', 'node', (event) => selectRegions([Number(event.target.data('region'))], 'graph'));
  graph.on('mouseover', 'node', () => { graphElement.style.cursor = 'pointer'; });
  graph.on('mouseout', 'node', () => { graphElement.style.cursor = ''; });

  function nodeLabel(region) {
    const entityName = region.entityName || '';
    // A CAD file's names are paths, told apart by their ends.
    const name = entityName.length > 22 ? '…' + entityName.slice(-21) : entityName;
    return kindOf(region.dimension) + ' ' + region.tag + '\n#' + region.id + (name ? '\n' + name : '');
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
        for (const bounding of regions.get(id).boundingRegions) {
          if (!seen.has(bounding)) { seen.add(bounding); nextDown.push(bounding); }
        }
      }
      for (const id of up) {
        for (const bounded of regions.get(id).boundedRegions) {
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

  function shownByFilters(region) {
    if (state.hiddenDimensions.has(region.dimension)) return false;
    return !state.groupFilter || region.physicalGroups.some((group) => group.dimension + ':' + group.tag === state.groupFilter);
  }

  // Dagre ranks a node by the longest path above it; invisible anchors, one per dimension, hold every
  // node that nothing drawn bounds in the rank of its dimension, so that layers stay dimensions.
  function anchorElements(drawn) {
    const drawnDimensions = [...new Set(drawn.map((region) => region.dimension))].sort((a, b) => b - a);
    if (drawnDimensions.length < 2) return [];
    const top = drawnDimensions[0];
    const bottom = drawnDimensions[drawnDimensions.length - 1];
    const elements = [];
    for (let dimension = top; dimension >= bottom; dimension--) {
      elements.push({group: 'nodes', data: {id: 'anchor' + dimension}, classes: 'anchor'});
      if (dimension < top) {
        elements.push({group: 'edges', data: {source: 'anchor' + (dimension + 1), target: 'anchor' + dimension}, classes: 'anchor'});
      }
    }
    const drawnIds = new Set(drawn.map((region) => region.id));
    for (const region of drawn) {
      const boundedDrawn = region.boundedRegions.some((id) => drawnIds.has(id));
      if (region.dimension < top && !boundedDrawn) {
        elements.push({group: 'edges', data: {source: 'anchor' + (region.dimension + 1), target: String(region.id)}, classes: 'anchor'});
      } else if (region.dimension === top) {
        elements.push({group: 'edges', data: {source: String(region.id), target: 'anchor' + (top - 1)}, classes: 'anchor'});
      }
    }
    return elements;
  }

  function draw(drawn, selectedIds) {
    const drawnIds = new Set(drawn.map((region) => region.id));
    const elements = [];
    for (const region of drawn) {
      const label = nodeLabel(region);
      // Wide enough for the longest line at the labels' font size.
      const width = Math.max(84, 6 * Math.max(...label.split('\n').map((line) => line.length)) + 20);
      elements.push({group: 'nodes', data: {id: String(region.id), region: region.id, dimension: region.dimension, label: label, width: width},
        classes: 'dimension-' + region.dimension + (selectedIds.has(region.id) ? ' selected' : '')});
    }
    for (const region of drawn) {
      for (const bounding of region.boundingRegions) {
        if (!drawnIds.has(bounding)) continue;
        const touches = selectedIds.has(region.id) || selectedIds.has(bounding);
        elements.push({group: 'edges', data: {id: region.id + '>' + bounding, source: String(region.id), target: String(bounding)},
          classes: touches ? 'touches-selection' : ''});
      }
    }
    graph.batch(() => {
      graph.elements().remove();
      graph.add(elements);
      graph.add(anchorElements(drawn));
    });
    graph.layout({name: 'dagre', rankDir: 'TB', nodeSep: 14, rankSep: 70, edgeSep: 8, fit: false, animate: false}).run();
    graph.remove('.anchor');
    wrapWideLayers();
    // The header's height changes with its controls and messages: the graph's size is read again.
    graph.resize();
    graph.fit(graph.nodes(), 24);
  }

  // Dagre puts each dimension on one row: a whole model becomes a strip whose labels shrink past
  // reading when it is fitted to the view. Such a layout keeps dagre's order within each dimension,
  // wrapped onto as many rows as fit the view's shape.
  function wrapWideLayers() {
    const box = graph.nodes().boundingBox();
    const viewAspect = graphElement.clientWidth / Math.max(graphElement.clientHeight, 1);
    if (box.w <= 1.2 * graphElement.clientWidth || box.w <= viewAspect * box.h) return;
    const bands = new Map();
    graph.nodes().forEach((node) => {
      const dimension = node.data('dimension');
      if (!bands.has(dimension)) bands.set(dimension, []);
      bands.get(dimension).push(node);
    });
    const topDown = [...bands.keys()].sort((a, b) => b - a);
    const columnWidth = 20 + Math.max(...graph.nodes().map((node) => node.data('width')));
    const rowHeight = 52;
    const bandGap = 48;
    const widest = Math.max(...[...bands.values()].map((band) => band.length));
    let columns = 1;
    for (; columns < widest; columns++) {
      const rows = topDown.reduce((sum, dimension) => sum + Math.ceil(bands.get(dimension).length / columns), 0);
      if (columns * columnWidth >= viewAspect * (rows * rowHeight + (topDown.length - 1) * bandGap)) break;
    }
    let top = 0;
    for (const dimension of topDown) {
      const band = bands.get(dimension).sort((a, b) => a.position('x') - b.position('x'));
      band.forEach((node, index) => {
        const row = Math.floor(index / columns);
        const inRow = Math.min(columns, band.length - row * columns);
        node.position({x: (index % columns + (columns - inRow) / 2) * columnWidth, y: top + row * rowHeight});
      });
      top += Math.ceil(band.length / columns) * rowHeight + bandGap;
    }
  }

  // -- What is shown -----------------------------------------------------------------------------

  function render() {
    let base = null;
    let truncated = false;
    if (state.selection) {
      base = [];
      for (const level of neighbourhoodLevels(state.selection.ids, state.depth)) {
        if (base.length + level.length > settings.maxNodes) { truncated = true; break; }
        base.push(...level);
      }
    } else if (wholeModelDrawn) {
      base = model.regions.map((region) => region.id);
    }
    const showSummary = base === null || base.length === 0;
    summary.hidden = !showSummary;
    if (showSummary) {
      graph.elements().remove();
      if (state.selection) {
        say(regionsText(state.selection.ids.length) + ' selected: more than the ' + settings.maxNodes +
            ' drawn at once (regioncat --max-nodes); pick one in the details', true);
      } else {
        say(regionsText(model.regions.length) + ': more than the ' + settings.maxNodes +
            ' drawn at once (regioncat --max-nodes). Search, or pick a region in the summary.');
      }
      return;
    }
    const drawn = base.map((id) => regions.get(id)).filter(shownByFilters);
    draw(drawn, new Set(state.selection ? state.selection.ids : []));
    const hidden = base.length - drawn.length;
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
      const button = element('button', {type: 'button', textContent: String(id), title: regionTitle(regions.get(id))});
      button.dataset.region = String(id);
      button.dataset.dimension = String(regions.get(id).dimension);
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

  function showRegionDetails(region) {
    const groupsOfRegion = region.physicalGroups.length === 0
      ? element('span', {className: 'none', textContent: 'none'})
      : element('ul', {className: 'ids'}, region.physicalGroups.map((group) =>
          element('li', {}, [groupButton(groups.get(group.dimension + ':' + group.tag))])));
    details.replaceChildren(
      element('h2', {tabIndex: -1, textContent: 'Region ' + region.id}),
      definitionList([
        ['id', String(region.id)],
        ['dimension', region.dimension + ' (' + kindOf(region.dimension) + ')'],
        ['tag', String(region.tag)],
        ['name', region.name],
        ['entity name', region.entityName ? region.entityName : element('span', {className: 'none', textContent: 'none'})],
        ['physical groups', groupsOfRegion],
      ]),
      element('h3', {textContent: 'Bounding regions (' + region.boundingRegions.length + ')'}),
      idList(region.boundingRegions, 'bounding'),
      element('h3', {textContent: 'Bounded regions (' + region.boundedRegions.length + ')'}),
      idList(region.boundedRegions, 'bounded'));
  }

  function showSelectionDetails(selection) {
    const rows = [];
    if (selection.group) {
      rows.push(['dimension', selection.group.dimension + ' (' + kindOf(selection.group.dimension) + ')'],
        ['tag', String(selection.group.tag)], ['name', selection.group.name || 'none']);
    }
    rows.push(['regions', String(selection.ids.length)]);
    details.replaceChildren(
      element('h2', {tabIndex: -1, textContent: selection.title}),
      definitionList(rows),
      element('h3', {textContent: 'Selected regions'}),
      idList(selection.ids, 'selected'));
  }

  function showOverviewDetails() {
    const legend = element('ul', {className: 'ids'}, dimensions.map((dimension) =>
      element('li', {className: 'swatch-' + dimension, textContent: ' ' + countText(model.counts[dimension], dimension) + ' '})));
    details.replaceChildren(
      element('h2', {tabIndex: -1, textContent: 'No region selected'}),
      element('p', {textContent: 'Search above, click a region in the graph' + (wholeModelDrawn ? '' : ' or in the summary') +
        '. A region\'s neighbourhood shows the regions that bound it, down to points, and the regions it bounds, ' +
        'up to volumes, as deep as the depth asks. Ids are 4 × tag + dimension.'}),
      legend);
  }

  function showDetails() {
    const selection = state.selection;
    if (!selection) showOverviewDetails();
    else if (selection.ids.length === 1 && !selection.group) showRegionDetails(regions.get(selection.ids[0]));
    else showSelectionDetails(selection);
  }

  function selectRegions(ids, from, group, query) {
    const title = group ? 'Group ' + groupTitle(group)
      : ids.length === 1 ? 'Region ' + ids[0] + ', ' + regionTitle(regions.get(ids[0]))
      : regionsText(ids.length) + ' named "' + query + '"';
    state.selection = {ids: ids, title: title, group: group || null};
    showDetails();
    render();
    if (from === 'details') details.querySelector('h2').focus();
  }

  function showOverview() {
    state.selection = null;
    showDetails();
    render();
  }

  // -- The search --------------------------------------------------------------------------------

  // An id, dim:tag, or a name: an entity's (whole, or the last part of a path) or a physical group's,
  // compared without case.
  function find(text) {
    if (/^-?\d+$/.test(text)) {
      const id = Number(text);
      return regions.has(id) ? {ids: [id]} : {problem: 'No region ' + text + '.'};
    }
    const dimensionTag = /^(\d+)\s*:\s*(-?\d+)$/.exec(text);
    if (dimensionTag) {
      const id = byDimensionTag.get(Number(dimensionTag[1]) + ':' + Number(dimensionTag[2]));
      return id !== undefined ? {ids: [id]} : {problem: 'No ' + kindOf(Number(dimensionTag[1])) + ' of tag ' + dimensionTag[2] + '.'};
    }
    const key = text.toLowerCase();
    const named = byEntityName.get(key) || [];
    const namedGroups = groupsByName.get(key) || [];
    if (named.length === 0 && namedGroups.length === 0) return {problem: 'Nothing is named "' + text + '".'};
    if (named.length === 0 && namedGroups.length === 1) return {ids: namedGroups[0].members, group: namedGroups[0]};
    const ids = new Set(named);
    for (const group of namedGroups) for (const id of group.members) ids.add(id);
    return {ids: [...ids].sort((a, b) => a - b)};
  }

  document.getElementById('search-form').addEventListener('submit', (event) => {
    event.preventDefault();
    const text = search.value.trim();
    if (!text) return;
    const found = find(text);
    if (found.problem) say(found.problem, true);
    else selectRegions(found.ids, 'search', found.group, text);
  });

  // -- Controls ----------------------------------------------------------------------------------

  const dimensionFilter = document.getElementById('dimension-filter');
  for (const dimension of dimensions) {
    const box = element('input', {type: 'checkbox', checked: !state.hiddenDimensions.has(dimension), id: 'show-dimension-' + dimension});
    box.dataset.dimension = String(dimension);
    dimensionFilter.append(element('label', {}, [box,  ' ' + pluralKindOf(dimension)]));
  }
  dimensionFilter.addEventListener('change', (event) => {
    const dimension = Number(event.target.dataset.dimension);
    if (event.target.checked) state.hiddenDimensions.delete(dimension);
    else state.hiddenDimensions.add(dimension);
    render();
  });

  for (const group of [...groups.values()].sort((a, b) => a.dimension - b.dimension || a.tag - b.tag)) {
    groupFilter.append(element('option', {value: group.key, textContent: groupTitle(group)}));
  }
  groupFilter.disabled = groups.size === 0;
  groupFilter.addEventListener('change', () => { state.groupFilter = groupFilter.value; render(); });

  depthControl.value = String(state.depth);
  depthControl.addEventListener('change', () => { state.depth = Number(depthControl.value); render(); });
  document.getElementById('overview').addEventListener('click', showOverview);

  // Ids and groups are buttons wherever they are listed: one handler for them all.
  function onListClick(event) {
    const button = event.target.closest('button');
    if (!button) return;
    const from = button.closest('#details') ? 'details' : 'summary';
    if (button.dataset.region) selectRegions([Number(button.dataset.region)], from);
    else if (button.dataset.group) selectRegions(groups.get(button.dataset.group).members, from, groups.get(button.dataset.group));
  }
  details.addEventListener('click', onListClick);
  summary.addEventListener('click', onListClick);

  function typingIn(target) {
    return target instanceof HTMLInputElement || target instanceof HTMLSelectElement || target instanceof HTMLTextAreaElement;
  }

  document.addEventListener('keydown', (event) => {
    if (event.key === '/' && !typingIn(event.target)) {
      event.preventDefault();
      search.focus();
      search.select();
    } else if (event.key === 'Escape' && state.selection && !(event.target === search && search.value)) {
      showOverview();
    }
  });

  // -- The summary -------------------------------------------------------------------------------

  function table(headings, rows) {
    const head = element('tr', {}, headings.map(([text, numeric]) => element('th', {textContent: text, className: numeric ? 'number' : ''})));
    const body = rows.map((cells) => element('tr', {}, cells.map(([value, numeric]) =>
      element('td', {className: numeric ? 'number' : ''}, [value]))));
    return element('table', {}, [element('thead', {}, [head]), element('tbody', {}, body)]);
  }

  function regionButton(id) {
    const button = element('button', {type: 'button', textContent: String(id)});
    button.dataset.region = String(id);
    button.dataset.dimension = String(regions.get(id).dimension);
    return element('span', {className: 'ids'}, [button]);
  }

  function buildSummary() {
    const top = dimensions[dimensions.length - 1];
    const largest = model.regions.filter((region) => region.dimension === top)
      .sort((a, b) => b.boundingRegions.length - a.boundingRegions.length || a.id - b.id)
      .slice(0, largestShown);
    const groupRows = [...groups.values()].sort((a, b) => b.members.length - a.members.length || a.dimension - b.dimension || a.tag - b.tag)
      .slice(0, listedAtMost)
      .map((group) => [[groupButton(group)], [String(group.dimension), true], [String(group.tag), true], [group.members.length.toLocaleString('en'), true]]);
    const countRows = dimensions.map((dimension) => [[String(dimension), true], [pluralKindOf(dimension)],
      [model.counts[dimension].toLocaleString('en'), true]]);
    countRows.push([[''], ['all'], [model.regions.length.toLocaleString('en'), true]]);
    summary.replaceChildren(
      element('h2', {textContent: 'Summary of ' + model.file}),
      element('div', {className: 'columns'}, [
        element('section', {}, [element('h3', {textContent: 'Regions per dimension'}),
          table([['dim', true], ['kind'], ['regions', true]], countRows)]),
        element('section', {}, [element('h3', {textContent: 'Largest ' + pluralKindOf(top) + ' (most bounding regions)'}),
          table([['id'], ['tag', true], ['entity name'], ['bounding', true]], largest.map((region) =>
            [[regionButton(region.id)], [String(region.tag), true], [region.entityName || ''], [String(region.boundingRegions.length), true]]))]),
      ]),
      element('h3', {textContent: 'Physical groups (' + groups.size + ')'}),
      groups.size === 0 ? element('p', {className: 'none', textContent: 'none'})
        : table([['group'], ['dim', true], ['tag', true], ['regions', true]], groupRows));
  }

  document.getElementById('model-file').textContent = model.file;
  document.querySelector('h1').title = model.file;
  document.title = model.file + ' · regioncat explorer';
  buildSummary();
  if (settings.region !== undefined && regions.has(settings.region)) {
    selectRegions([settings.region], 'settings');
  } else {
    showDetails();
    render();
  }
  performance.mark('regioncat-ready');
})();
