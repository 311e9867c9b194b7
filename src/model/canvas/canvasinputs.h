#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <unordered_map>

class TOracleModuleObject;

// What the pictures of a form's canvases are drawn from, as the loaded module's tree
// holds it, by canvas object of that tree: the module's own properties with its
// coordinate, visual attribute and property class objects; the canvas with everything
// below it (tab pages, graphics); and every other object that names the canvas in a
// property (an item on it, a block whose scroll bar it shows) with everything below
// that object and the own properties of the object above it. Property values are
// taken exactly, whatever letter case or white space a compare ignores.
//
// Two modules whose inputs of a canvas are equal, read with equal palettes, draw equal
// pictures of that canvas and of each of its tab pages. A canvas drawn from something
// the tree does not hold (the picture of an image graphic) has empty inputs: it is
// always drawn. Cheap next to drawing: one walk of the tree.
std::unordered_map<const TOracleModuleObject *, QByteArray> CanvasDrawingInputs(const TOracleModuleObject &module);

// The same with the pictures of image graphics among the inputs, as imageOf gives them
// (the picture the graphic shows, as drawing reads it): equal inputs then draw equal
// pictures also of canvases with images. A canvas with an image imageOf gives no
// picture for (a null image, or it raises) has empty inputs.
std::unordered_map<const TOracleModuleObject *, QByteArray>
CanvasDrawingInputs(const TOracleModuleObject &module,
                    const std::function<QImage(const TOracleModuleObject &graphic)> &imageOf);
