#pragma once
// The dataset operations that windows and data modules share: running a query
// by sending the provider a data request, fetching further packets, deleting a
// record together with its nested details, finding the first empty required
// field, and each user's grid layout in a grid view file.
//
// Grid view file: "<base name>.ugs", an INI file with one section per dataset
// (named after the dataset's component) and one key per field:
//   numeric field   position ";" display width ";" display format (may be empty)
//   other fields    position ";" display width
// Positions are field indexes from 0, widths characters. The files live in the
// folder of the client configuration's "Client Components"/"GridViewDataPath"
// (default: the installation folder's "c_Data/"): the shared ones in the
// folder itself, each user's in a subfolder named by the user id.
#include <string>

class TClientDataSet;
class TDataSet;
class TDataSource;
class TField;

// Reopens the dataset with the provider's answer to the request [condition,
// order]; a condition "All" (any case) means none. The hourglass shows
// meanwhile. An error is written to the alert log "knlBase-103" and
// swallowed: the dataset then stays closed.
void OpenWithRequest(TClientDataSet* dataSet, const std::string& condition, const std::string& order);

// Before a scroll: at the end of a browsing client dataset, fetches its next
// packet with the controls disabled and the data source's change event held
// back (both restored afterwards, also after an error).
void FetchNextOnScroll(TDataSet* dataSet, TDataSource* dataSource);

// The "last" command: at the end, fetches the next packet; otherwise goes to
// the last record loaded.
void GoLastOrFetch(TClientDataSet* dataSet);

// Deletes the current record after every record of its nested datasets. A
// nested dataset with walkAll set loses all its records, the last first. With
// holdEvents, AfterDelete, AfterScroll, BeforeDelete and BeforeScroll of every
// dataset involved stay silent. Delete errors reach the caller after events
// and controls are restored. True.
bool DeleteWithDetails(TDataSet* dataSet, bool walkAll, bool holdEvents);

// `requiredFields` lists entries separated by ";", each a dataset name, ":"
// and field names separated by ",". The first entry for the dataset's name
// (any case) is looked at: its first field that exists, is neither read-only
// nor hidden, is a data field and whose text is blank is returned with true.
// False when there is none (or no entry).
bool FindEmptyRequired(const TDataSet* dataSet, const std::string& requiredFields, TField*& field);

// The folder of grid view files, ending in "/".
std::string GridViewFolder();

// Writes the dataset's section of <folder>/<user id>/<base name>.ugs (the
// shared file when the user id is empty), creating folders as needed. Nothing
// for a dataset without a name. A body dataset ("CDSBODY" in its name) given
// a number >= 0 gets the section "<name>_<number>". Raises EFileError when the
// file cannot be written.
void SaveGridView(const std::string& userId, const std::string& baseName, TDataSet* dataSet, int bodyNumber = -1);

// Applies the dataset's section of the user's file, or of the shared file when
// the user has none: each named field gets its width, its display format
// (numeric fields, when one is stored) and its position. Missing files,
// sections, fields and bad values change nothing.
void LoadGridView(const std::string& userId, const std::string& baseName, TDataSet* dataSet, int bodyNumber = -1);

// Shows the file's properties (folder, size, time of the last change).
void ShowFileProperties(const std::string& path);
