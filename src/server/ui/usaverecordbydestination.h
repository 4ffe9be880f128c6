#pragma once
// Saving a record where its header says: to the records server, into the EPR, or to its file.

#include <QDateTime>

class IProcessUserMessage;
class TSpirometryRecordContainer;

// Beside the shell's SaveRecord, which reaches these through the ISaveRecord slot.
namespace ServerClient
{

// Saves the record where its header says inside its update bracket, then keeps the needs-saving flag it
// had at the end. An exception goes to the processor as "Cannot Save Record"; the result is then False.
bool SaveRecord(TSpirometryRecordContainer& container, IProcessUserMessage& processor, bool askStartDate);

// True exactly when a save was attempted and every save attempted succeeded; a record needing no saving
// gives False at once. A failed save leaves the record needing saving.
bool SaveRecordByDestination(TSpirometryRecordContainer& container, IProcessUserMessage& processor,
                             bool askStartDate);

// Uploads the record (with a local backup of one already on the server when that fails) through the
// records service, the main window as the waiting window's parent; the call's success. A record of no
// server patient first goes through the new-record wizard, asking for the start date when told to; a
// wizard cancelled marks the save cancelled.
bool SaveRecordToServer(TSpirometryRecordContainer& container, IProcessUserMessage& processor,
                        bool askStartDate);

// The start date chosen in the last completed new-record wizard, and whether the last save was cancelled.
QDateTime NewRecordStartDate();
bool SaveRecordCancelled();

} // namespace ServerClient

// Puts ServerClient::SaveRecord in the shell's ISaveRecord slot, and takes it out again.
void RegisterSaveRecordByDestination();
void UnregisterSaveRecordByDestination();
