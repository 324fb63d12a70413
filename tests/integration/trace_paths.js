// Run by `mutool run` for trace_test.cpp: lists the paths MuPDF paints from a page's contents and
// the form XObjects they draw, with their box in PDF user space (MuPDF's page transform undone).
//   mutool run trace_paths.js FILE FIRST LAST [PASSWORD]     pages FIRST..LAST, 1-based
// Output, one line each:  "page N"  and  "path N KIND X1 Y1 X2 Y2"  where KIND is fill, eofill,
// stroke, clip or eoclip; a clip that a pattern or shading then paints is "patfill"/"eopatfill"
// (MuPDF fills with a pattern by clipping), a stroke clip painted so is "patstroke".
// Annotations are dropped first, so that what remains is the page's own painting; paths inside
// tiling-pattern cells and soft masks are left out. A stroke clip nothing paints is not listed.

var paths = require(scriptPath.replace(/[^\/]*$/, "") + "paths_device");

var doc = new Document(scriptArgs[0]);
var first = parseInt(scriptArgs[1], 10);
var last = parseInt(scriptArgs[2], 10);
if (doc.needsPassword() && scriptArgs.length > 3) doc.authenticatePassword(scriptArgs[3]);

// The box of the path's points and control points.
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

var count = doc.countPages();
for (var p = first; p <= last && p <= count; ++p) {
    try {
        print("page " + p);
        paths.runPage(doc, p, function(kind, path, ctm) {
            var b = box(path, ctm);
            if (b) print("path " + p + " " + kind + " " + b.join(" "));
        });
    } catch (e) {
        print("error " + p + " " + e);
    }
}
