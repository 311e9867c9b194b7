#pragma once

class TApplicationFrame;
class TApplicationModule;
class TFramePropertyShow;
class TOracleModuleCanvas;
class TOracleModuleComparerCanvas;
class TOracleModuleComparerProperty;
class TOracleModuleProperty;

// How a module opens its viewers: a page of the module already showing the same
// property, pair or canvas comes to the front; else a new page owned by the module
// opens in a tab right after the module's main page. A line above 0 is then gone to.

// The property text viewer of one property.
TFramePropertyShow *ShowPropertyViewer(TApplicationModule *module, TOracleModuleProperty *prop, int line);
// A compared property: the text viewer for a property of one side only, else the
// difference viewer of its sides with the compare options.
TApplicationFrame *ShowPropertyViewer(TApplicationModule *module, TOracleModuleComparerProperty *prop, int line,
                                      bool ignWhitesp, bool ignComment, bool ignCase);
// The canvas viewer of one canvas.
TApplicationFrame *ShowCanvasViewer(TApplicationModule *module, TOracleModuleCanvas *cnv);
// A compared canvas: the canvas viewer for a canvas of one side only, else the
// difference canvas viewer.
TApplicationFrame *ShowCanvasViewer(TApplicationModule *module, TOracleModuleComparerCanvas *cnv);

// Makes the program's shutdown wait for the background comparisons of closed viewers.
void RegisterViewerShutdownWait();

class TOracleModuleComparerBaseHandler;

// The difference viewer of a compare of SQL, text or code files as the module's main
// page: the first compared property of the run holds the texts. It takes oldFrame's
// tab (oldFrame is released), else a tab of its own. Raises when the run compared no
// text.
TApplicationFrame *ShowTextFileCompare(TApplicationModule *module, const TOracleModuleComparerBaseHandler &engine,
                                       TApplicationFrame *oldFrame, bool ignWhitesp, bool ignComment, bool ignCase);
