// Run by `mutool run` for trace_test.cpp: lists the paths MuPDF paints from a page's contents and
// the form XObjects they draw, with their box in PDF user space (MuPDF's page transform undone).
//   mutool run trace_paths.js FILE FIRST LAST [PASSWORD]     pages FIRST..LAST, 1-based
// Output, one line each:  "page N"  and  "path N KIND X1 Y1 X2 Y2"  where KIND is fill, eofill,
// stroke, clip or eoclip; a clip that a pattern or shading then paints is "patfill"/"eopatfill"
// (MuPDF fills with a pattern by clipping), a stroke clip painted so is "patstroke".
// Annotations are dropped first, so that what remains is the page's own painting; paths inside
// tiling-pattern cells and soft masks are left out.

var doc = new Document(scriptArgs[0]);
var first = parseInt(scriptArgs[1], 10);
var last = parseInt(scriptArgs[2], 10);
if (doc.needsPassword() && scriptArgs.length > 3) doc.authenticatePassword(scriptArgs[3]);

function invert(m) {
    var det = m[0] * m[3] - m[1] * m[2];
    if (det == 0) return [1, 0, 0, 1, 0, 0];
    var a = m[3] / det, b = -m[1] / det, c = -m[2] / det, d = m[0] / det;
    return [a, b, c, d, -(m[4] * a + m[5] * c), -(m[4] * b + m[5] * d)];
}

function box(path, ctm) {
    var b = [Infinity, Infinity, -Infinity, -Infinity];
    function take(x, y) {
        var X = ctm[0] * x + ctm[2] * y + ctm[4], Y = ctm[1] * x + ctm[3] * y + ctm[5];
        if (X < b[0]) b[0] = X;
        if (Y < b[1]) b[1] = Y;
        if (X > b[2]) b[2] = X;
        if (Y > b[3]) b[3] = Y;
    }
    path.walk({
        moveTo: function(x, y) { take(x, y); },
        lineTo: function(x, y) { take(x, y); },
        curveTo: function(x1, y1, x2, y2, x3, y3) { take(x1, y1); take(x2, y2); take(x3, y3); },
        closePath: function() {}
    });
    return b[0] <= b[2] ? b : null;
}

function tracePage(number) {
    var pageobj = doc.findPage(number - 1);
    if (pageobj.get("Annots")) pageobj.delete("Annots");
    var page = doc.loadPage(number - 1);
    print("page " + number);
    var tiles = 0;  // open tiling cells and soft masks: their paths are left out
    var pending = null;  // a clip that a pattern may paint next
    function flush() {
        if (pending && pending.line) print(pending.line);
        pending = null;
    }
    function emit(kind, b) {
        if (b) print("path " + number + " " + kind + " " + b.join(" "));
    }
    function patterned() {
        if (pending && pending.patkind) emit(pending.patkind, pending.box);
        pending = null;
    }
    var dev = {
        fillPath: function(path, evenOdd, ctm) { flush(); if (!tiles) emit(evenOdd ? "eofill" : "fill", box(path, ctm)); },
        strokePath: function(path, stroke, ctm) { flush(); if (!tiles) emit("stroke", box(path, ctm)); },
        clipPath: function(path, evenOdd, ctm) {
            flush();
            if (tiles) return;
            var b = box(path, ctm);
            if (!b) return;
            var kind = evenOdd ? "eoclip" : "clip";
            pending = {line: "path " + number + " " + kind + " " + b.join(" "), box: b,
                       patkind: evenOdd ? "eopatfill" : "patfill"};
        },
        clipStrokePath: function(path, stroke, ctm) {
            flush();
            if (tiles) return;
            var b = box(path, ctm);
            if (b) pending = {line: "", box: b, patkind: "patstroke"};
        },
        fillShade: function() { patterned(); },
        beginTile: function() { patterned(); ++tiles; },
        endTile: function() { flush(); if (tiles > 0) --tiles; },
        fillText: function() { flush(); },
        strokeText: function() { flush(); },
        clipText: function() { flush(); },
        clipStrokeText: function() { flush(); },
        ignoreText: function() { flush(); },
        fillImage: function() { flush(); },
        fillImageMask: function() { flush(); },
        clipImageMask: function() { flush(); },
        popClip: function() { flush(); },
        beginMask: function() { flush(); ++tiles; },
        endMask: function() { flush(); if (tiles > 0) --tiles; },
        beginGroup: function() { flush(); },
        endGroup: function() { flush(); }
    };
    page.run(dev, invert(page.getTransform()));
    flush();
}

var count = doc.countPages();
for (var p = first; p <= last && p <= count; ++p) {
    try {
        tracePage(p);
    } catch (e) {
        print("error " + p + " " + e);
    }
}
