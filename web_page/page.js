// The page's behaviour: reads the data blocks that tarvelin-cli wrote, draws the basemap and the
// points on Leaflet's canvas renderer, and answers the legend's toggles and the popups. Every
// text of the list reaches the page as a DOM text node, never as markup.
(function () {
  'use strict';

  function readBlock(id) {
    var element = document.getElementById(id);
    return element ? JSON.parse(element.textContent) : null;
  }
  var meta = readBlock('tarvelin-meta');
  var rows = readBlock('tarvelin-points');
  var basemap = readBlock('tarvelin-basemap');
  document.title = meta.title;

  // A row: [number, lat, lon, type, flags, [values...], device's lat, device's lon], degrees
  // times 100000 (web_page.cpp writes them).
  var NUMBER = 0, LAT = 1, LON = 2, TYPE = 3, FLAGS = 4, VALUES = 5, DEVICE_LAT = 6,
      DEVICE_LON = 7;
  var NOT_IN_24_BITS = 1, FLAGGED_BY_CHECK = 2, DEVICE_PLACE = 4, OUTSIDE_WORLD = 8;
  var E5 = 100000;
  var DOT_RADIUS = 4.5;
  var RING_RADIUS = 7;
  var DENSITY_CELL = 6;  // pixels

  var mapElement = document.getElementById('map');
  var map = L.map(mapElement, {preferCanvas: true, minZoom: 1, maxZoom: 19});
  // For a console, or a test, to drive the map.
  window.tarvelinPage = {map: map};
  mapElement.dataset.markers = '0';

  // A pane of its own canvas; one that is not `interactive` lets clicks through to the points.
  function makePane(name, zIndex, interactive) {
    var pane = map.createPane(name);
    pane.style.zIndex = zIndex;
    pane.style.pointerEvents = interactive ? '' : 'none';
    return L.canvas({pane: name});
  }
  // Under a tile layer (pane 200), so that where no tile comes the coastlines show.
  var basemapRenderer = makePane('tarvelin-basemap', 150, false);
  var pointRenderer = makePane('tarvelin-points', 400, true);
  var warningRenderer = makePane('tarvelin-warnings', 410, false);

  // The shipped basemap: a layer per scale, coarse to fine, each from its zoom on and within
  // its box, if it has one.
  var basemapLayers = [];
  if (basemap) {
    mapElement.style.background = basemap.sea;
    basemap.layers.forEach(function (scale) {
      var land = L.polygon(latLngRings(scale.land, true), {
        renderer: basemapRenderer, stroke: false, fillColor: basemap.land, fillOpacity: 1,
        interactive: false
      });
      var borders = L.polyline(latLngRings(scale.borders, false), {
        renderer: basemapRenderer, color: basemap.border, weight: basemap.borderWidth,
        interactive: false
      });
      var coastlines = L.polyline(latLngRings(scale.coastlines, false), {
        renderer: basemapRenderer, color: basemap.coast, weight: basemap.coastWidth,
        interactive: false
      });
      basemapLayers.push({
        minZoom: scale.minZoom,
        box: scale.box && L.latLngBounds([scale.box[1], scale.box[0]], [scale.box[3], scale.box[2]]),
        group: L.layerGroup([land, borders, coastlines])
      });
    });
    map.attributionControl.addAttribution('Natural Earth');
  }

  // Flat [lon, lat, ...] lines as Leaflet's rings. A land ring that runs past the date line is
  // filled once more 360 degrees over, as the pictures fill it.
  function latLngRings(lines, wrap) {
    var rings = [];
    lines.forEach(function (flat) {
      var ring = [];
      var shift = 0;
      for (var i = 0; i + 1 < flat.length; i += 2) {
        var lon = flat[i] / E5;
        ring.push([flat[i + 1] / E5, lon]);
        if (lon > 180) {
          shift = -360;
        } else if (lon < -180) {
          shift = 360;
        }
      }
      rings.push(ring);
      if (wrap && shift !== 0) {
        rings.push(ring.map(function (at) { return [at[0], at[1] + shift]; }));
      }
    });
    return rings;
  }

  // The finest scale for the view's zoom and middle.
  function showBasemapScale() {
    var zoom = map.getZoom(), middle = map.getCenter();
    var chosen = null;
    basemapLayers.forEach(function (scale) {
      if (zoom >= scale.minZoom && (!scale.box || scale.box.contains(middle))) {
        chosen = scale;
      }
    });
    basemapLayers.forEach(function (scale) {
      if (scale === chosen && !map.hasLayer(scale.group)) {
        scale.group.addTo(map);
      } else if (scale !== chosen && map.hasLayer(scale.group)) {
        map.removeLayer(scale.group);
      }
    });
  }

  // Leaflet sets the attribution as markup: the user's text is shown as text.
  if (meta.tiles) {
    var credit = document.createElement('span');
    credit.textContent = meta.tiles.attribution;
    L.tileLayer(meta.tiles.url, {attribution: credit.innerHTML, maxZoom: 19}).addTo(map);
  }

  // A type's shape as the pictures draw it, about `size` pixels across around (x, y).
  function tracePath(context, shape, x, y, size) {
    var half = size / 2;
    context.beginPath();
    if (shape === 'square') {
      context.rect(x - half * 0.8, y - half * 0.8, size * 0.8, size * 0.8);
    } else if (shape === 'triangle') {
      context.moveTo(x, y - half);
      context.lineTo(x + half, y + half * 0.8);
      context.lineTo(x - half, y + half * 0.8);
      context.closePath();
    } else if (shape === 'diamond') {
      context.moveTo(x, y - half);
      context.lineTo(x + half, y);
      context.lineTo(x, y + half);
      context.lineTo(x - half, y);
      context.closePath();
    } else if (shape === 'cross') {
      context.moveTo(x - half, y - half);
      context.lineTo(x + half, y + half);
      context.moveTo(x + half, y - half);
      context.lineTo(x - half, y + half);
    } else {
      context.arc(x, y, half, 0, Math.PI * 2, false);
    }
  }

  // A circle marker drawn in another shape on the canvas.
  var ShapeMarker = L.CircleMarker.extend({
    _updatePath: function () {
      var renderer = this._renderer;
      if (!renderer._drawing || this._empty()) {
        return;
      }
      tracePath(renderer._ctx, this.options.shape, this._point.x, this._point.y,
                this._radius * 2);
      renderer._fillStroke(renderer._ctx, this);
    }
  });

  // A marker class per look, its options on the prototype, so that a marker costs no copy of
  // them. Markers take no events: a click is looked up in the cells (see pointAt).
  function markerClass(options) {
    options.interactive = false;
    return ShapeMarker.extend({options: options});
  }
  var Ring = markerClass({
    renderer: warningRenderer, radius: RING_RADIUS, shape: 'disc', fill: false,
    color: meta.warningColour, weight: 1.2
  });
  var Cross = markerClass({
    renderer: warningRenderer, radius: RING_RADIUS * 0.6, shape: 'cross', fill: false,
    color: meta.warningColour, weight: 1.2
  });

  // The layers the legend switches: one per type, the warnings, the lines check flags.
  var typeGroups = {};
  var dots = {};
  Object.keys(meta.styles).forEach(function (type) {
    var style = meta.styles[type];
    var outline = style.shape === 'square';  // as the pictures draw it
    dots[type] = markerClass({
      renderer: pointRenderer, radius: DOT_RADIUS, shape: style.shape, stroke: outline,
      weight: 1.6, color: style.colour, fill: !outline, fillColor: style.colour,
      fillOpacity: 0.9
    });
    typeGroups[type] = L.layerGroup().addTo(map);
  });
  var warningGroup = L.layerGroup().addTo(map);
  var flaggedGroup = L.layerGroup().addTo(map);

  // The points in cells of a degree, so that a view finds its points without looking at all.
  var cells = new Map();
  var counts = {perType: {}, notIn24Bits: 0, devicePlace: 0, flagged: 0, outside: 0};
  var bounds = L.latLngBounds([]);
  rows.forEach(function (row, index) {
    var flags = row[FLAGS];
    counts.perType[row[TYPE]] = (counts.perType[row[TYPE]] || 0) + 1;
    counts.notIn24Bits += flags & NOT_IN_24_BITS ? 1 : 0;
    counts.devicePlace += flags & DEVICE_PLACE ? 1 : 0;
    counts.flagged += flags & FLAGGED_BY_CHECK ? 1 : 0;
    if (flags & OUTSIDE_WORLD) {
      counts.outside += 1;
      return;
    }
    var lat = row[LAT] / E5, lon = row[LON] / E5;
    bounds.extend([lat, lon]);
    var key = cellKey(lat, lon);
    var cell = cells.get(key);
    if (!cell) {
      cell = {rows: [], layers: null};
      cells.set(key, cell);
    }
    cell.rows.push(index);
  });

  function cellKey(lat, lon) {
    return Math.min(Math.floor(lat) + 90, 179) * 360 + Math.min(Math.floor(lon) + 180, 359);
  }

  // Each marker of a cell's points and the group it belongs to, made when the cell is first
  // shown.
  function cellMarkers(cell) {
    if (cell.markers) {
      return cell;
    }
    cell.markers = [];
    cell.groups = [];
    function add(group, marker) {
      cell.groups.push(group);
      cell.markers.push(marker);
    }
    cell.rows.forEach(function (index) {
      var row = rows[index];
      var flags = row[FLAGS];
      var place = [row[LAT] / E5, row[LON] / E5];
      var type = row[TYPE];
      add(typeGroups[type], new dots[type](place));
      if (flags & NOT_IN_24_BITS) {
        add(warningGroup, new Ring(place));
        if (flags & DEVICE_PLACE) {
          add(warningGroup, new Cross([row[DEVICE_LAT] / E5, row[DEVICE_LON] / E5]));
        }
      }
      if (flags & FLAGGED_BY_CHECK) {
        add(flaggedGroup, new Ring(place));
      }
    });
    return cell;
  }

  // The shown point nearest to a click, within a dot's reach; -1 for none.
  function pointAt(event) {
    var reach = DOT_RADIUS + 2;
    var best = -1, bestDistance = reach * reach;
    var lat = Math.floor(event.latlng.lat), lon = Math.floor(event.latlng.lng);
    for (var dLat = -1; dLat <= 1; ++dLat) {
      for (var dLon = -1; dLon <= 1; ++dLon) {
        var key = cellKey(lat + dLat, lon + dLon);
        if (!shownCells.has(key)) {
          continue;
        }
        cells.get(key).rows.forEach(function (index) {
          var row = rows[index];
          if (hiddenTypes[row[TYPE]]) {
            return;
          }
          var spot = map.latLngToContainerPoint([row[LAT] / E5, row[LON] / E5]);
          var dx = spot.x - event.containerPoint.x, dy = spot.y - event.containerPoint.y;
          if (dx * dx + dy * dy <= bestDistance) {
            best = index;
            bestDistance = dx * dx + dy * dy;
          }
        });
      }
    }
    return best;
  }

  map.on('click', function (event) {
    var index = pointAt(event);
    if (index >= 0) {
      openPopup(index);
    }
  });

  var hiddenTypes = {};
  var shownCells = new Set();
  var everyPointShown = rows.length - counts.outside <= meta.markerLimit;

  // The cells a view needs: all of them while the list is small enough, else those in view.
  function cellsInView() {
    if (everyPointShown) {
      return Array.from(cells.keys());
    }
    var view = map.getBounds().pad(0.25);
    var south = Math.max(Math.floor(view.getSouth()), -90), north = Math.min(Math.floor(view.getNorth()), 89);
    var west = Math.max(Math.floor(view.getWest()), -180), east = Math.min(Math.floor(view.getEast()), 179);
    var keys = [];
    for (var lat = south; lat <= north; ++lat) {
      for (var lon = west; lon <= east; ++lon) {
        var key = cellKey(lat, lon);
        if (cells.has(key)) {
          keys.push(key);
        }
      }
    }
    return keys;
  }

  function pointsIn(keys) {
    var total = 0;
    keys.forEach(function (key) {
      cells.get(key).rows.forEach(function (index) {
        total += hiddenTypes[rows[index][TYPE]] ? 0 : 1;
      });
    });
    return total;
  }

  function showCell(key, shown) {
    var cell = cellMarkers(cells.get(key));
    for (var i = 0; i < cell.markers.length; ++i) {
      if (shown) {
        cell.groups[i].addLayer(cell.markers[i]);
      } else {
        cell.groups[i].removeLayer(cell.markers[i]);
      }
    }
  }

  // Markers where the view holds few enough points; the density layer where it holds more.
  function refresh() {
    showBasemapScale();
    var keys = cellsInView();
    var asMarkers = everyPointShown || pointsIn(keys) <= meta.markerLimit;
    var wanted = new Set(asMarkers ? keys : []);
    shownCells.forEach(function (key) {
      if (!wanted.has(key)) {
        showCell(key, false);
        shownCells.delete(key);
      }
    });
    wanted.forEach(function (key) {
      if (!shownCells.has(key)) {
        showCell(key, true);
        shownCells.add(key);
      }
    });
    if (asMarkers === map.hasLayer(density)) {
      if (asMarkers) {
        map.removeLayer(density);
      } else {
        density.addTo(map);
      }
    } else if (!asMarkers) {
      density.redraw();
    }
    var markers = 0;
    Object.keys(typeGroups).forEach(function (type) {
      markers += map.hasLayer(typeGroups[type]) ? typeGroups[type].getLayers().length : 0;
    });
    mapElement.dataset.markers = String(markers);
    legend.showDensity(asMarkers ? 0 : density.highest);
  }

  // Points per cell of DENSITY_CELL pixels, darker with more, on a logarithmic scale.
  var DensityLayer = L.Layer.extend({
    highest: 0,
    onAdd: function () {
      this._canvas = L.DomUtil.create('canvas', 'tarvelin-density leaflet-zoom-hide');
      this.getPane().appendChild(this._canvas);
      this.redraw();
    },
    onRemove: function () {
      L.DomUtil.remove(this._canvas);
    },
    redraw: function () {
      var size = map.getSize();
      var canvas = this._canvas;
      canvas.width = size.x;
      canvas.height = size.y;
      L.DomUtil.setPosition(canvas, map.containerPointToLayerPoint([0, 0]));
      var columns = Math.ceil(size.x / DENSITY_CELL), lines = Math.ceil(size.y / DENSITY_CELL);
      var binned = new Uint32Array(columns * lines);
      var origin = map.getPixelBounds().min;
      var scale = 256 * Math.pow(2, map.getZoom());
      var highest = 0;
      rows.forEach(function (row) {
        if (row[FLAGS] & OUTSIDE_WORLD || hiddenTypes[row[TYPE]]) {
          return;
        }
        var lat = Math.max(Math.min(row[LAT] / E5, 85.0511), -85.0511) * Math.PI / 180;
        var x = ((row[LON] / E5 + 180) / 360) * scale - origin.x;
        var y = (0.5 - Math.log(Math.tan(Math.PI / 4 + lat / 2)) / (2 * Math.PI)) * scale -
                origin.y;
        if (x < 0 || y < 0 || x >= size.x || y >= size.y) {
          return;
        }
        var at = Math.floor(y / DENSITY_CELL) * columns + Math.floor(x / DENSITY_CELL);
        binned[at] += 1;
        highest = Math.max(highest, binned[at]);
      });
      this.highest = highest;
      var context = canvas.getContext('2d');
      var top = Math.log(1 + highest);
      for (var i = 0; i < binned.length; ++i) {
        if (binned[i] > 0) {
          context.fillStyle = densityColour(Math.log(1 + binned[i]) / top);
          context.fillRect((i % columns) * DENSITY_CELL, Math.floor(i / columns) * DENSITY_CELL,
                           DENSITY_CELL, DENSITY_CELL);
        }
      }
    }
  });

  function densityColour(share) {
    return 'rgba(20, 30, 110, ' + (0.15 + 0.8 * share).toFixed(3) + ')';
  }

  var density = new DensityLayer({pane: 'tarvelin-points'});

  function openPopup(index) {
    var row = rows[index];
    var box = document.createElement('div');
    box.className = 'tarvelin-popup';
    var head = document.createElement('div');
    head.className = 'tarvelin-popup-head';
    head.textContent = meta.unit + ' ' + row[NUMBER];
    box.appendChild(head);
    var table = document.createElement('table');
    meta.labels.forEach(function (label, i) {
      var line = table.insertRow();
      line.insertCell().textContent = label;
      line.insertCell().textContent = row[VALUES][i];
    });
    box.appendChild(table);
    var notes = [];
    if (row[FLAGS] & NOT_IN_24_BITS) {
      notes.push(row[FLAGS] & DEVICE_PLACE
                     ? 'not in 24 bits: the device reads it at ' + (row[DEVICE_LAT] / E5) + ', ' +
                           (row[DEVICE_LON] / E5)
                     : 'not in 24 bits');
    }
    if (row[FLAGS] & FLAGGED_BY_CHECK) {
      notes.push('flagged by check');
    }
    notes.forEach(function (text) {
      var note = document.createElement('div');
      note.className = 'tarvelin-popup-note';
      note.textContent = text;
      box.appendChild(note);
    });
    L.popup().setLatLng([row[LAT] / E5, row[LON] / E5]).setContent(box).openOn(map);
  }

  // The legend: a line per type, the warnings and the lines check flags, each with its count;
  // a click on a line hides or shows its layer, as in the Map window.
  var Legend = L.Control.extend({
    options: {position: 'topright'},
    onAdd: function () {
      var box = L.DomUtil.create('div', 'tarvelin-legend');
      L.DomEvent.disableClickPropagation(box);
      L.DomEvent.disableScrollPropagation(box);
      var title = L.DomUtil.create('div', 'tarvelin-legend-title', box);
      title.textContent = meta.title;
      Object.keys(meta.styles).forEach(function (type) {
        var style = meta.styles[type];
        addLine(box, 'type ' + type, counts.perType[type], swatch(style.shape, style.colour),
                function (shown) {
                  hiddenTypes[type] = !shown;
                  toggle(typeGroups[type], shown);
                });
      });
      addLine(box, 'not in 24 bits', counts.notIn24Bits, swatch('ring', meta.warningColour),
              function (shown) { toggle(warningGroup, shown); });
      if (counts.flagged > 0) {
        addLine(box, 'flagged by check', counts.flagged, swatch('ring', meta.warningColour),
                function (shown) { toggle(flaggedGroup, shown); });
      }
      if (counts.outside > 0) {
        addLine(box, 'outside the map', counts.outside, null, null);
      }
      this._density = L.DomUtil.create('div', 'tarvelin-legend-density', box);
      return box;
    },
    showDensity: function (highest) {
      var scale = this._density;
      scale.textContent = '';
      scale.style.display = highest > 0 ? '' : 'none';
      if (highest > 0) {
        var bar = L.DomUtil.create('div', 'tarvelin-density-bar', scale);
        bar.style.background =
            'linear-gradient(to right, ' + densityColour(0) + ', ' + densityColour(1) + ')';
        var ends = L.DomUtil.create('div', 'tarvelin-density-ends', scale);
        ends.textContent = '1 … ' + highest + ' points per cell of ' + DENSITY_CELL + ' pixels';
      }
    }
  });

  function toggle(group, shown) {
    if (shown) {
      group.addTo(map);
    } else {
      map.removeLayer(group);
    }
    refresh();
  }

  function addLine(box, label, count, mark, onToggle) {
    var line = L.DomUtil.create('label', 'tarvelin-legend-line', box);
    if (onToggle) {
      var check = L.DomUtil.create('input', '', line);
      check.type = 'checkbox';
      check.checked = true;
      L.DomEvent.on(check, 'change', function () { onToggle(check.checked); });
    }
    if (mark) {
      line.appendChild(mark);
    }
    var name = L.DomUtil.create('span', 'tarvelin-legend-label', line);
    name.textContent = label;
    var number = L.DomUtil.create('span', 'tarvelin-legend-count', line);
    number.textContent = String(count);
  }

  function swatch(shape, colour) {
    var canvas = L.DomUtil.create('canvas', 'tarvelin-swatch');
    canvas.width = 14;
    canvas.height = 14;
    var context = canvas.getContext('2d');
    tracePath(context, shape === 'ring' ? 'disc' : shape, 7, 7, shape === 'ring' ? 11 : 9);
    if (shape === 'ring' || shape === 'square') {
      context.strokeStyle = colour;
      context.lineWidth = 1.4;
      context.stroke();
    } else {
      context.fillStyle = colour;
      context.fill();
    }
    return canvas;
  }

  var legend = new Legend().addTo(map);
  L.control.scale().addTo(map);

  if (bounds.isValid()) {
    map.fitBounds(bounds, {padding: [30, 30], maxZoom: 16});
  } else {
    map.setView([20, 0], 2);
  }
  map.on('moveend', refresh);
  refresh();
  // Leaflet draws its canvases at the next frame: once that has passed, the page is shown.
  L.Util.requestAnimFrame(function () { mapElement.dataset.ready = 'true'; });
})();
