#pragma once

// Makes the script page the page of every script module shown in the GUI.
void RegisterScriptPage();
