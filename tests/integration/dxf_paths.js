// Run by `mutool run` for dxf_test.cpp: what MuPDF paints as paths on one page, for judging the
// DXF export's geometry. Prints
//   rotate R                 the page's /Rotate (0, 90, 180 or 270)
//   forms N                  form XObjects among the page's own resources
//   type3 N                  Type 3 fonts among the page's own resources
//   box X1 Y1 X2 Y2 PATHS    the union of the paths filled or stroked with a colour, in PDF user
//                            space, curves at their true extremes; "box none 0" when none is
//   shaded X1 Y1 X2 Y2 PATHS the same for the clips a pattern, shading or picture paints (MuPDF
//                            cannot tell a path filled with a pattern from a clip "sh" or a
//                            picture paints); "shaded none 0"
//   mutool run dxf_paths.js FILE PAGE [PASSWORD]
// Annotations are dropped first; paths of tiling cells and soft masks are left out, as clips are.

var paths = require(scriptPath.replace(/[^\/]*$/, "") + "paths_device");

var doc = new Document(scriptArgs[0]);
var number = parseInt(scriptArgs[1], 10);
if (doc.needsPassword() && scriptArgs.length > 2) doc.authenticatePassword(scriptArgs[2]);

function countResources(pageobj) {
    var forms = 0, type3 = 0;
    var resources = paths.inherited(pageobj, "Resources");
    if (!resources) return [0, 0];
    function count(dict, subtype) {
        var n = 0;
        if (dict && dict.isDictionary()) {
            dict.forEach(function(a, b) {
                var value = (typeof a == "string") ? b : a;
                if (value.isDictionary() && value.get("Subtype").toString() == subtype) ++n;
            });
        }
        return n;
    }
    return [count(resources.get("XObject"), "/Form"), count(resources.get("Font"), "/Type3")];
}

var plain = {box: [Infinity, Infinity, -Infinity, -Infinity], paths: 0};
var shaded = {box: [Infinity, Infinity, -Infinity, -Infinity], paths: 0};
var box = plain.box;

function take(ctm, x, y) {
    var X = ctm[0] * x + ctm[2] * y + ctm[4], Y = ctm[1] * x + ctm[3] * y + ctm[5];
    if (X < box[0]) box[0] = X;
    if (Y < box[1]) box[1] = Y;
    if (X > box[2]) box[2] = X;
    if (Y > box[3]) box[3] = Y;
}

// The curve's points where one coordinate turns, in the curve's own space (the transform is
// affine, so the extremes of the transformed curve lie where the transformed coordinate turns:
// both coordinates of the transformed curve are checked).
function curveExtremes(ctm, p0, p1, p2, p3) {
    function at(t, a, b, c, d) {
        var u = 1 - t;
        return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
    }
    function roots(a0, a1, a2, a3) {
        var a = -a0 + 3 * a1 - 3 * a2 + a3, b = 2 * (a0 - 2 * a1 + a2), c = a1 - a0, ts = [];
        if (Math.abs(a) < 1e-12) {
            if (Math.abs(b) > 1e-12) ts.push(-c / b);
        } else {
            var disc = b * b - 4 * a * c;
            if (disc >= 0) {
                ts.push((-b + Math.sqrt(disc)) / (2 * a));
                ts.push((-b - Math.sqrt(disc)) / (2 * a));
            }
        }
        return ts;
    }
    function tx(p) { return ctm[0] * p[0] + ctm[2] * p[1] + ctm[4]; }
    function ty(p) { return ctm[1] * p[0] + ctm[3] * p[1] + ctm[5]; }
    var ts = roots(tx(p0), tx(p1), tx(p2), tx(p3)).concat(roots(ty(p0), ty(p1), ty(p2), ty(p3)));
    for (var i = 0; i < ts.length; ++i) {
        var t = ts[i];
        if (t > 0 && t < 1) take(ctm, at(t, p0[0], p1[0], p2[0], p3[0]), at(t, p0[1], p1[1], p2[1], p3[1]));
    }
}

function addPath(kind, path, ctm) {
    if (kind == "clip" || kind == "eoclip") return;  // a clip paints nothing
    var into = kind.indexOf("pat") == 0 || kind.indexOf("eopat") == 0 ? shaded : plain;
    box = into.box;
    var current = [0, 0];
    path.walk({
        moveTo: function(x, y) { current = [x, y]; take(ctm, x, y); },
        lineTo: function(x, y) { current = [x, y]; take(ctm, x, y); },
        curveTo: function(x1, y1, x2, y2, x3, y3) {
            curveExtremes(ctm, current, [x1, y1], [x2, y2], [x3, y3]);
            current = [x3, y3];
            take(ctm, x3, y3);
        },
        closePath: function() {}
    });
    ++into.paths;
}

var pageobj = doc.findPage(number - 1);
var rotate = paths.inherited(pageobj, "Rotate");
var counts = countResources(pageobj);
print("rotate " + (rotate ? (((rotate.valueOf() % 360) + 360) % 360) : 0));
print("forms " + counts[0]);
print("type3 " + counts[1]);
paths.runPage(doc, number, addPath, true);
print(plain.paths > 0 ? "box " + plain.box.join(" ") + " " + plain.paths : "box none 0");
print(shaded.paths > 0 ? "shaded " + shaded.box.join(" ") + " " + shaded.paths : "shaded none 0");
