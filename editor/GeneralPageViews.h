#pragma once

class CsheetPage;

// The windows of the property sheet's seven general pages, over their values (GeneralPages.h,
// ModelerPages.h).
CsheetPage* newCameraPage();
CsheetPage* newDimensionPage();
CsheetPage* newGridPage();
CsheetPage* newLightPage();
CsheetPage* newColourPage();
CsheetPage* newSidePage();
CsheetPage* newRenderPage();
