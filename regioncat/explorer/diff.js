// The explorer page in diff mode (regioncat diff --html): the model drawn is both sides at once, and
// this script says what changed, from the diff's own document (the one --json prints) and the marks
// regioncat adds to it. Each change reads in a word as well as in colour: "added", "removed",
// "changed" on the node, "only in OLD" and "only in NEW" beside the line styles of the key.
//
// explorer.js calls regioncatDiffMode once at start-up, when the page carries a diff, and then the
// hooks it answers; without a diff it never runs.
/* exported regioncatDiffMode */
function regioncatDiffMode(data, page) {
  'use strict';

  const diff = data.document;
  const words = {added: 'added', removed: 'removed', changed: 'changed'};
  const marks = new Map(data.marks.map((mark) => [mark.id, mark]));
  const onlyOld = new Set();
  const onlyNew = new Set();
  for (const mark of data.marks) {
    for (const bounding of mark.onlyOld) onlyOld.add(mark.id + '>' + bounding);
    for (const bounding of mark.onlyNew) onlyNew.add(mark.id + '>' + bounding);
  }
  // The regions that each change is drawn with when only changes are shown: the changes and the
  // regions they are linked to, in either model.
  const nearChanges = new Set();
  for (const mark of data.marks) {
    const shown = page.region(mark.id);
    for (const id of [mark.id, ...shown.boundingRegions, ...shown.boundedRegions]) nearChanges.add(id);
  }
  const changedByNewId = new Map(diff.changed.map((change) => [change.new.id, change]));
  const element = page.element;
  let changesOnly = diff.differ;

  function statusOf(id) {
    const mark = marks.get(id);
    return mark ? mark.status : 'same';
  }

  // The id that OLD knows a region by, where it differs from the page's.
  function oldIdOf(id) {
    const mark = marks.get(id);
    return mark && mark.oldId !== undefined && mark.oldId !== id ? mark.oldId : undefined;
  }

  function total(word) {
    return Object.values(diff.counts).reduce((sum, count) => sum + count[word], 0);
  }

  // As the table says it: `name "NUT::3/nut"`, or `no name` for the regions without one.
  function keyText(key) {
    return key.key ? diff.match + ' "' + key.key + '"' : 'no ' + diff.match;
  }

  function ambiguousKeyOf(id) {
    const side = statusOf(id) === 'removed' ? 'oldIds' : 'newIds';
    const sideId = statusOf(id) === 'removed' ? marks.get(id).oldId : id;
    return diff.ambiguous.find((key) => key[side].includes(sideId));
  }

  function groupsText(groups) {
    return groups.length === 0 ? 'none'
      : groups.map((group) => group.tag + (group.name ? ' "' + group.name + '"' : '')).join(', ');
  }

  function definitionList(rows) {
    const list = element('dl', {className: 'diff-facts'});
    for (const [term, value] of rows) list.append(element('dt', {textContent: term}), element('dd', {}, [value]));
    return list;
  }

  // What changed, in the words and ids of --json; a link's region as the page draws it.
  function changeRows(id, mark) {
    const status = mark ? mark.status : 'same';
    const rows = [['status', element('span', {className: 'diff-word diff-' + status,
      textContent: {added: 'added: only in NEW', removed: 'removed: only in OLD', changed: 'changed',
        same: 'the same in both'}[status]})]];
    if (oldIdOf(id) !== undefined) rows.push(['id in OLD', String(oldIdOf(id))]);
    const change = status === 'changed' ? changedByNewId.get(id) : undefined;
    if (change && change.dimension) rows.push(['dimension', change.dimension.old + ' → ' + change.dimension.new]);
    if (status !== 'same' && (!change || change.boundingRegions)) {
      rows.push(['bounding only in OLD', page.idList(mark.onlyOld, 'only-old')],
        ['bounding only in NEW', page.idList(mark.onlyNew, 'only-new')]);
    }
    if (change && change.entityName) {
      rows.push(['entity name', '"' + change.entityName.old + '" → "' + change.entityName.new + '"']);
    }
    if (change && change.physicalGroups) {
      rows.push(['groups removed', groupsText(change.physicalGroups.removed)],
        ['groups added', groupsText(change.physicalGroups.added)]);
    }
    const key = ambiguousKeyOf(id);
    if (key) {
      rows.push(['ambiguous', key.oldIds.length + ' in OLD and ' + key.newIds.length + ' in NEW have ' +
        keyText(key) + ': paired in the order of their ids']);
    }
    return rows;
  }

  function countsTable() {
    const cells = (values, header) => values.map((value, column) => element(header ? 'th' : 'td',
      {className: column > 0 ? 'number' : '', textContent: String(value)}));
    const head = element('tr', {}, cells(['', 'added', 'removed', 'changed', 'same'], true));
    const body = Object.entries(diff.counts).sort((a, b) => Number(a[0]) - Number(b[0])).map(([dimension, count]) =>
      element('tr', {}, cells([page.pluralKindOf(Number(dimension)), ...[count.added, count.removed, count.changed,
        count.same].map((value) => value.toLocaleString('en'))])));
    const table = element('table', {className: 'diff-counts'},
      [element('thead', {}, [head]), element('tbody', {}, body)]);
    return table;
  }

  // Each list of changes, its regions as buttons: every change is a click away from the overview.
  function changeLists() {
    const parts = [];
    for (const status of ['removed', 'added', 'changed']) {
      const ids = data.marks.filter((mark) => mark.status === status).map((mark) => mark.id);
      const heading = element('h3',
        {className: 'diff-word diff-' + status, textContent: words[status] + ' (' + ids.length + ')'});
      parts.push(heading, page.idList(ids, status));
    }
    if (diff.ambiguous.length) {
      parts.push(element('h3', {textContent: 'Ambiguous (' + diff.ambiguous.length + ')'}),
        element('p', {className: 'note', textContent: diff.ambiguous.map((key) => 'dim ' + key.dimension + ', ' +
          keyText(key) + ': ' + key.oldIds.length + ' in OLD, ' + key.newIds.length + ' in NEW')
          .join('; ') + '. Regions that share a key are paired in the order of their ids.'}));
    }
    return parts;
  }

  function toggle() {
    const box = element('input', {type: 'checkbox', id: 'changes-only', checked: changesOnly, disabled: !diff.differ});
    box.addEventListener('change', () => {
      changesOnly = box.checked;
      page.render();
    });
    return element('label', {className: 'diff-toggle', title: 'Draw only the changes and the regions linked to them'},
      [box, ' Changes only']);
  }

  function keyItem(className, text) {
    return element('li', {className: 'diff-key'}, [element('span', {className: className}), ' ' + text + ' ']);
  }

  return {
    differs: diff.differ,
    controls: toggle,

    // The changes-only filter keeps the selection whatever it is.
    hides(shown) {
      return changesOnly && diff.differ && !nearChanges.has(shown.id) && !page.isSelected(shown.id);
    },

    // A change's ring stands apart from the dimension's fill, whatever the two colours, by a white
    // border between them; its style tells it too: solid added, dashed removed, double changed.
    graphStyle(colourOf) {
      const ring = (status, style) => ({selector: 'node.status-' + status, style: {'border-width': 2,
        'border-color': '#fff', 'outline-width': 5, 'outline-color': colourOf('--' + status), 'outline-style': style}});
      return [
        ring('added', 'solid'),
        ring('removed', 'dashed'),
        ring('changed', 'double'),
        {selector: 'node.selected.status-added, node.selected.status-changed, node.selected.status-removed',
          style: {'border-width': 3, 'border-color': colourOf('--ink'), 'outline-width': 7}},
        {selector: 'edge.only-old', style: {'width': 2, 'line-color': colourOf('--removed'), 'line-style': 'dashed',
          'line-dash-pattern': [6, 4]}},
        {selector: 'edge.only-new', style: {'width': 3, 'line-color': colourOf('--added')}},
      ];
    },

    // The word first, and a removed or renumbered region's id in OLD.
    labelLines(shown, lines) {
      const status = statusOf(shown.id);
      const oldId = oldIdOf(shown.id);
      const idLine = oldId === undefined ? lines[1]
        : status === 'removed' ? 'old #' + oldId : lines[1] + ' (old #' + oldId + ')';
      return [...(status === 'same' ? [] : [words[status]]), lines[0], idLine, ...lines.slice(2)];
    },

    wholeTitle() {
      return changesOnly && diff.differ ? 'The changes and the regions linked to them' : 'Both models';
    },

    // The ring's width outside the node, selected or not (its border's outer half and its outline).
    ringRoom(id) {
      return statusOf(id) === 'same' ? 0 : 9;
    },

    // After a region's title wherever it is written (the status line, tooltips): what happened to it.
    titleWord(id) {
      return statusOf(id) === 'same' ? '' : ' (' + words[statusOf(id)] + ')';
    },

    nodeClasses(id) {
      return statusOf(id) === 'same' ? '' : ' status-' + statusOf(id);
    },

    edgeClasses(edgeId) {
      if (onlyOld.has(edgeId)) return ' only-old';
      return onlyNew.has(edgeId) ? ' only-new' : '';
    },

    legendItems() {
      return [
        keyItem('diff-swatch diff-added', words.added + ' ' + total('added')),
        keyItem('diff-swatch diff-removed', words.removed + ' ' + total('removed')),
        keyItem('diff-swatch diff-changed', words.changed + ' ' + total('changed')),
        keyItem('diff-line diff-only-old', 'only in OLD'),
        keyItem('diff-line diff-only-new', 'only in NEW'),
      ];
    },

    regionDetails(shown) {
      return [element('h3', {textContent: 'What changed'}), definitionList(changeRows(shown.id, marks.get(shown.id)))];
    },

    overviewDetails() {
      const verdict = diff.differ ? total('added') + ' added, ' + total('removed') + ' removed, ' + total('changed') +
        ' changed, matched by ' + diff.match + '.' : 'The same: no region added, removed or changed (matched by ' +
        diff.match + ').';
      return [
        element('p', {className: 'diff-verdict', textContent: verdict}),
        ...(diff.differ && nearChanges.size > page.maxNodes ? [element('p', {className: 'note', textContent:
          'The changes and the regions linked to them are ' + nearChanges.size.toLocaleString('en') +
          ' regions, more than the ' + page.maxNodes + ' drawn at once (regioncat --max-nodes): pick a change ' +
          'below, or search.'})] : []),
        definitionList([['OLD', diff.old], ['NEW', diff.new]]),
        countsTable(),
        ...changeLists(),
        element('p', {className: 'note', textContent: 'The drawing holds both models: regions only in OLD are ' +
          'removed, only in NEW added; a link only in OLD is dashed, one only in NEW thick. Ids are NEW\'s; ' +
          'a removed region\'s label gives its id in OLD.'}),
      ];
    },

  };
}
