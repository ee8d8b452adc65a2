#include "settings_controls.h"

bool settingRowMatches(const QString &query, const QString &title, const QString &description)
{
    if (query.isEmpty())
        return true;
    const QString needle = query.toLower();
    return title.toLower().contains(needle) || description.toLower().contains(needle);
}

int reorderTargetIndex(const QList<qreal> &rowCentres, int from, qreal draggedCentre)
{
    if (from < 0 || from >= rowCentres.size())
        return from;
    // The final place is the number of other rows whose centre the dragged row has passed.
    int finalIndex = 0;
    for (int i = 0; i < rowCentres.size(); ++i)
        if (i != from && rowCentres[i] < draggedCentre)
            ++finalIndex;
    return finalIndex <= from ? finalIndex : finalIndex + 1;
}
