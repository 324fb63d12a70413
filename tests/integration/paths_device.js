// Shared by the tests' scripts run by `mutool run` (trace_paths.js): what MuPDF paints as
// paths on a page. Loaded with require(folder + "paths_device"); require reads NAME.js.

// The inverse of an affine matrix [a b c d e f]; the identity for a singular one.
exports.invert = function(m) {
    var det = m[0] * m[3] - m[1] * m[2];
    if (det == 0) return [1, 0, 0, 1, 0, 0];
    var a = m[3] / det, b = -m[1] / det, c = -m[2] / det, d = m[0] / det;
    return [a, b, c, d, -(m[4] * a + m[5] * c), -(m[4] * b + m[5] * d)];
};

// An entry of the page dictionary, inherited from the page tree when the page has none.
exports.inherited = function(pageobj, key) {
    for (var node = pageobj, depth = 0; node && depth < 64; node = node.get("Parent"), ++depth) {
        var value = node.get(key);
        if (value && !value.isNull()) return value;
    }
    return null;
};

// Runs page `number` (1-based) of doc without its annotations, so that what is painted is the
// page's own contents, in PDF user space (MuPDF's page transform undone). Every path painted
// outside tiling-pattern cells and soft masks goes to onPath(kind, path, ctm), kind being fill,
// eofill, stroke, clip or eoclip; a clip that a pattern or shading then paints (MuPDF fills with a
// pattern by clipping) comes as patfill or eopatfill instead, a stroke clip painted so as
// patstroke. With imagesPaintClips set, a clip that a picture then paints counts as painted by
// a pattern too: MuPDF paints a tiling pattern whose area one cell covers as its picture inside
// the filled path's clip, without a tile, so that such a fill looks like a clipped picture.
// Returns the page object.
exports.runPage = function(doc, number, onPath, imagesPaintClips) {
    var pageobj = doc.findPage(number - 1);
    if (pageobj.get("Annots")) pageobj.delete("Annots");
    var page = doc.loadPage(number - 1);
    var hidden = 0;      // open tiling cells and soft masks
    var pending = null;  // a clip that a pattern or shading may paint next
    function flush() {
        if (pending && pending.kind) onPath(pending.kind, pending.path, pending.ctm);
        pending = null;
    }
    function patterned() {
        if (pending) onPath(pending.patkind, pending.path, pending.ctm);
        pending = null;
    }
    function clip(kind, patkind) {
        return function(path, how, ctm) {
            flush();
            if (!hidden) pending = {kind: kind, patkind: patkind, path: path, ctm: ctm};
        };
    }
    var dev = {
        fillPath: function(path, evenOdd, ctm) { flush(); if (!hidden) onPath(evenOdd ? "eofill" : "fill", path, ctm); },
        strokePath: function(path, stroke, ctm) { flush(); if (!hidden) onPath("stroke", path, ctm); },
        clipPath: function(path, evenOdd, ctm) { clip(evenOdd ? "eoclip" : "clip", evenOdd ? "eopatfill" : "patfill")(path, evenOdd, ctm); },
        clipStrokePath: clip(null, "patstroke"),
        fillShade: function() { patterned(); },
        beginTile: function() { patterned(); ++hidden; },
        endTile: function() { flush(); if (hidden > 0) --hidden; },
        beginMask: function() { flush(); ++hidden; },
        endMask: function() { flush(); if (hidden > 0) --hidden; }
    };
    ["fillText", "strokeText", "clipText", "clipStrokeText", "ignoreText", "fillImage", "fillImageMask",
     "clipImageMask", "popClip", "beginGroup", "endGroup"].forEach(function(name) { dev[name] = flush; });
    if (imagesPaintClips) {
        // The picture's soft mask comes as a clip of its own between the two.
        dev.clipImageMask = function() {};
        dev.fillImage = function() { patterned(); };
    }
    page.run(dev, exports.invert(page.getTransform()));
    flush();
    return pageobj;
};
